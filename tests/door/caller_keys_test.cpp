// The real drav with a caller whose terminal sends cursor keys while the
// answer is typed: the keys' sequences never become part of the answer, and
// an Esc that nothing follows in time stays a key of its own.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <thread>
#include <tuple>
#include <vector>

#include "door/door.h"
#include "tests/door/doorprocess.h"
#include "tests/door/doorrun.h"
#include "tests/door/wire.h"

namespace {

struct TypedAnswer {
    const char* Name;
    std::vector<std::string> Writes;  // the caller's writes, a pause between
    std::string Maiden;               // what is enrolled
};

const TypedAnswer Answers[] = {
    {"cursor keys while typing", {"qu\x1b[Aim\x1bOD\x1b[1;5Cby\r"}, "QUIMBY"},
    {"a function key", {"quim\x1bOP\x1b[15~by\r"}, "QUIMBY"},
    // Well past the escape delay: the Esc alone, which a line drops, and
    // what follows it as typed.
    {"Esc, then the rest too late", {"qu\x1b", "[Aimby\r"}, "QU[AIMBY"},
};

class CallerKeys : public ::testing::TestWithParam<std::tuple<TypedAnswer, LineKind>> {};

TEST_P(CallerKeys, SequencesNeverBecomeTheAnswer)
{
    const auto& [answer, kind] = GetParam();
    ScratchDirectory dir;
    dir.Write("DORINFO1.DEF", DropFileText(DropCaller{}));
    DoorProcess door(dir.Path, {}, kind);
    ASSERT_TRUE(door.Started());

    Wire w(1);
    w.Clear().TitleBox(DoorCredit).EnrolmentText().EnrolmentPrompt();
    door.WaitForCount(w.Bytes.size());
    ASSERT_EQ(door.Received, w.Bytes);
    for (size_t i = 0; i < answer.Writes.size(); ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        door.Type(answer.Writes[i]);
    }
    w.Echo(answer.Maiden).Clear();
    door.ReadToEnd();
    EXPECT_EQ(door.Received, w.Bytes);
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(dir.Read("stderr.txt"), "");
    const std::string dat = dir.Read("DRAV.DAT");
    ASSERT_EQ(dat.size(), 2u * 152);
    EXPECT_EQ(RecordAt(dat, 1).Maiden, answer.Maiden);
}

INSTANTIATE_TEST_SUITE_P(
    Line, CallerKeys,
    ::testing::Combine(::testing::ValuesIn(Answers), ::testing::Values(LineKind::Socket, LineKind::Pty)),
    [](const ::testing::TestParamInfo<std::tuple<TypedAnswer, LineKind>>& info) {
        std::string name = std::get<0>(info.param).Name;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name + (std::get<1>(info.param) == LineKind::Socket ? "_Socket" : "_Pty");
    });

} // namespace
