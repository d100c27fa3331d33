// Several nodes of a BBS run the real drav at once in one directory, on one
// DRAV.LOG that none of them finds there at first: one header, and every
// line of every run kept whole.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "door/door.h"
#include "tests/door/doorprocess.h"
#include "tests/door/doorrun.h"
#include "tests/door/wire.h"

namespace {

class SharedLog : public ::testing::Test {
protected:
    ScratchDirectory Dir;

    // A node's drop file in a directory of its own, for a new caller.
    std::unique_ptr<DoorProcess> StartNode(const std::string& first)
    {
        DropCaller caller;
        caller.First = first;
        Dir.Write(first + "/DORINFO1.DEF", DropFileText(caller));
        return std::make_unique<DoorProcess>(Dir.Path, std::vector<std::string>{Dir.File(first)},
                                             LineKind::Socket);
    }

    static bool AtEnrolmentPrompt(DoorProcess& door)
    {
        Wire w(1);
        w.Clear().TitleBox(DoorCredit).EnrolmentText().EnrolmentPrompt();
        return door.WaitForCount(w.Bytes.size()) && door.Received == w.Bytes;
    }

    // The log's lines after its header, with each line's time stamp taken
    // off (the stamp and its colon end at the first ": ").
    std::vector<std::string> Entries()
    {
        const std::vector<std::string> lines = SplitCrLf(Dir.Read("DRAV.LOG"));
        std::vector<std::string> entries;
        for (size_t i = 5; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            size_t colon = line.find(": ");
            entries.push_back(line.rfind("-=> ", 0) == 0 || colon == std::string::npos
                                  ? line
                                  : line.substr(colon));
        }
        return entries;
    }

    void ExpectOneHeader()
    {
        const std::vector<std::string> lines = SplitCrLf(Dir.Read("DRAV.LOG"));
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[1], std::string(21, ' ') + DoorLogTitle);
        for (size_t i = 2; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].find(DoorLogTitle), std::string::npos) << "line " << i;
    }
};

const std::string Rule(78, '\xC4');

// The first node creates the log and is still writing when the second opens
// it and writes: the first node's later lines go after the second's.
TEST_F(SharedLog, TheNodeThatCreatedTheLogWritesAfterTheOthers)
{
    auto anna = StartNode("ANNA");
    ASSERT_TRUE(anna->Started());
    ASSERT_TRUE(AtEnrolmentPrompt(*anna));
    auto bob = StartNode("BOB");
    ASSERT_TRUE(bob->Started());
    ASSERT_TRUE(AtEnrolmentPrompt(*bob));
    anna->Type("quimby\r");
    EXPECT_EQ(anna->WaitExit(), 0);
    bob->Type("quimby\r");
    EXPECT_EQ(bob->WaitExit(), 0);

    ExpectOneHeader();
    const std::string session = SplitCrLf(Dir.Read("DRAV.LOG")).at(5);
    EXPECT_EQ(Entries(), (std::vector<std::string>{
                             session, ": DRAV.EXE Fired up by Anna Smith",
                             ": Information Not Found..  Prompting for Information..",
                             session, ": DRAV.EXE Fired up by Bob Smith",
                             ": Information Not Found..  Prompting for Information..",
                             ": New Maiden Name Recorded for New User..", Rule,
                             ": New Maiden Name Recorded for New User..", Rule}));
}

TEST_F(SharedLog, NodesStartingAtOnceKeepEveryLine)
{
    const std::vector<std::string> callers = {"ANNA", "BOB", "CARL", "DORA", "EVE", "FRED"};
    std::vector<std::unique_ptr<DoorProcess>> nodes;
    for (const auto& name : callers)
        nodes.push_back(StartNode(name));
    for (auto& node : nodes) {
        ASSERT_TRUE(node->Started());
        ASSERT_TRUE(AtEnrolmentPrompt(*node));
    }
    for (auto& node : nodes)
        node->Type("quimby\r");
    for (auto& node : nodes)
        EXPECT_EQ(node->WaitExit(), 0);

    ExpectOneHeader();
    std::map<std::string, int> seen;
    for (const std::string& entry : Entries())
        ++seen[entry.rfind("-=> ", 0) == 0 ? "session line" : entry];
    std::map<std::string, int> expected = {
        {"session line", 6},
        {": Information Not Found..  Prompting for Information..", 6},
        {": New Maiden Name Recorded for New User..", 6},
        {Rule, 6},
    };
    for (std::string name : callers) {
        for (size_t i = 1; i < name.size(); ++i)
            name[i] = static_cast<char>(name[i] - 'A' + 'a');
        expected[": DRAV.EXE Fired up by " + name + " Smith"] = 1;
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Dir.Read("DRAV.DAT").size(), 7u * 152);
}

}  // namespace
