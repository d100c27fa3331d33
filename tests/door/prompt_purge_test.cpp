// Keys typed ahead of a prompt are dropped, and none that the caller types
// once the prompt is seen: at every input purge the prompt has not yet gone
// to the line. The link holds what it is given and writes it out only when it
// is next asked for a key or its status, or to flush, so the bytes given since
// the last such call are the ones still held at the purge.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/door/doorrun.h"

namespace {

using PromptPurge = DoorRun;

// The bytes held back at each purge (0Ah). Any call but a transmit may
// write out what was held before it.
std::vector<std::string> HeldAtEachPurge(const FakeLink& link)
{
    std::vector<std::string> held;
    std::string pending;
    for (const FakeLinkCall& call : link.Calls) {
        if (call.Function == 0x01)
            pending += static_cast<char>(call.Argument);
        else if (call.Function == 0x0A)
            held.push_back(pending);
        else
            pending.clear();
    }
    return held;
}

void ExpectEachPromptHeld(const FakeLink& link, const std::vector<std::string>& prompts)
{
    const std::vector<std::string> held = HeldAtEachPurge(link);
    ASSERT_EQ(held.size(), prompts.size());
    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_NE(WithoutCodes(held[i]).find(prompts[i]), std::string::npos)
            << "purge " << i << " came after the prompt went out: " << prompts[i];
}

TEST_F(PromptPurge, TheOpeningScreenAndTheEnrolmentPrompts)
{
    Dir.Write("drop/DORINFO1.DEF", DropFileText({}));
    Dir.Write("DRAVOPEN.ASC", "Welcome\r\n");
    Fx->Link.Send("k", 5000);
    Fx->Link.Send("quimby\r", 10000);
    EXPECT_EQ(Run({"drop"}), 0);
    ExpectEachPromptHeld(Fx->Link, {"[/*/ Press a Key /*/]: ", "Maiden Name: "});
}

TEST_F(PromptPurge, TheThreeTriesAndTheLogOffPrompt)
{
    Dir.Write("DORINFO1.DEF", DropFileText({}));
    Dir.Write("DRAV.DAT", RecordBytes(BannerLine, "", "") +
                              RecordBytes(BannerLine, "John Smith", "QUIMBY"));
    for (int i = 1; i <= 3; ++i)
        Fx->Link.Send("wrong\r", i * 10000);
    Fx->Link.Send("x", 40000);
    EXPECT_EQ(Run(), ExitNotVerified);
    ExpectEachPromptHeld(Fx->Link, {"Maiden Name: ", "Maiden Name: ", "Maiden Name: ",
                                    "Press Any Key to LogOff: "});
}

} // namespace
