// The host's name for the environment text, from the kernel release.
#include <gtest/gtest.h>

#include "platform/real_host.h"

namespace {

TEST(HostTextTest, MajorAndMinorOfTheRelease)
{
    struct Case {
        const char* Release;
        const char* Text;
    } cases[] = {
        {"6.1.0-13-amd64", "Linux v6.1"},
        {"6.18.44-fc-v5701", "Linux v6.18"},
        {"4.19.0", "Linux v4.19"},
        {"5.10", "Linux v5.10"},
        {"6-rc1", "Linux v6"},
        {"", "Linux"},
        {"unknown", "Linux"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostTextFor(c.Release), c.Text) << c.Release;
}

} // namespace
