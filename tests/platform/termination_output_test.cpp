// The BBS ends the door: the caller is being cut off, so what the link still
// holds for the caller is dropped, not sent after the ending began.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/interfaces.h"
#include "tests/platform/terminal_child.h"

namespace {

TEST(TerminationOutputTest, WhatTheCallerWasNotSentIsDropped)
{
    TerminalChild child({.Line = ChildLine::Socket}, [] {
        InstallRealPlatform();
        Host->SetBreakCheck(false);
        if (Link->Initialise(0) != FossilSignature)
            _exit(2);
        for (char c : std::string("sent"))
            Link->Transmit(0, static_cast<uint8_t>(c));
        Link->FlushOutput(0);
        for (char c : std::string("unsent"))
            Link->Transmit(0, static_cast<uint8_t>(c));
        ReportToParent("waiting\n");
        // The local keyboard's wait leaves the link's buffer as it is.
        Kbd->ReadKey();
        _exit(3);
    });
    ASSERT_TRUE(child.AwaitReport("waiting\n"));
    kill(child.Pid, SIGTERM);
    EXPECT_EQ(child.Finish(), 0);
    EXPECT_EQ(child.Line, "sent");
}

} // namespace
