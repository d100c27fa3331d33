// A burst typed ahead, more than one read of the line takes, is dropped whole
// by the purge before a prompt.
#include <gtest/gtest.h>

#include "platform/stdio_link.h"
#include "tests/platform/line_pairs.h"

namespace {

constexpr int Port = 0;

bool DataWaiting(StdioLink& link) { return (link.Status(Port) & FossilDataWaiting) != 0; }

struct PurgeBurst : OnEveryLine {};

INSTANTIATE_TEST_SUITE_P(Lines, PurgeBurst, EveryLineKind(), LineKindName);

TEST_P(PurgeBurst, AllOfItIsDropped)
{
    LinePair line(GetParam());
    StdioLink link(line.LinkIn, line.LinkOut);
    ASSERT_EQ(link.Initialise(Port), FossilSignature);
    std::string burst;
    while (burst.size() < 3000)
        burst += "pasted by the caller ";
    WriteAll(line.FarWrite, burst);
    ASSERT_TRUE(AwaitUnread(line.LinkIn, burst.size()));
    link.PurgeInput(Port);
    EXPECT_FALSE(DataWaiting(link));
    WriteAll(line.FarWrite, "k");
    for (int i = 0; i < 100 && !DataWaiting(link); ++i)
        usleep(10'000);
    EXPECT_EQ(link.Receive(Port), 'k');
}

} // namespace
