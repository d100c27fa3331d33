// After the door hangs up a line, standard input, output and error stay
// taken (by /dev/null): a file opened later must not become one of them, or
// what is written there as output would land in it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/stdio_link.h"
#include "tests/fakes/fakes.h"
#include "tests/platform/line_pairs.h"

namespace {

// What a descriptor is now: "null" for /dev/null, "closed", or "other".
std::string WhatIs(int fd)
{
    struct stat st{}, null{};
    if (fstat(fd, &st) != 0)
        return "closed";
    if (stat("/dev/null", &null) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == null.st_rdev)
        return "null";
    return "other";
}

struct HangupDescriptors : ::testing::TestWithParam<LineKind> {};

INSTANTIATE_TEST_SUITE_P(Lines, HangupDescriptors, ::testing::Values(LineKind::Pipe, LineKind::Pty),
                         [](const auto& info) {
                             return info.param == LineKind::Pipe ? "Pipe" : "Pty";
                         });

TEST_P(HangupDescriptors, StayTakenSoNoFileOpenedAfterBecomesOne)
{
    ScratchDirectory dir;
    LinePair line(GetParam());
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The line as the BBS hands it over: on 0 and 1, and 2 on it too.
        close(report[0]);
        if (dup2(line.LinkIn, 0) < 0 || dup2(line.LinkOut, 1) < 0 || dup2(line.LinkOut, 2) < 0)
            _exit(2);
        for (int fd : line.Fds)
            close(fd);
        StdioLink link(0, 1);
        link.AlsoHangUp(2);
        if (link.Initialise(0) != FossilSignature)
            _exit(3);
        link.SetDtr(0, false);
        int file = open("after.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::string text;
        for (int fd : {0, 1, 2})
            text += std::to_string(fd) + " " + WhatIs(fd) + ", ";
        text += file > 2 ? "file above 2" : "file on " + std::to_string(file);
        ssize_t ignored = write(report[1], text.data(), text.size());
        (void)ignored;
        _exit(0);
    }
    close(report[1]);
    std::string got = ReadFor(report[0], 200, 5000);
    close(report[0]);
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // A pseudo-terminal is kept open until the program ends.
    EXPECT_EQ(got, GetParam() == LineKind::Pty ? "0 other, 1 other, 2 other, file above 2"
                                               : "0 null, 1 null, 2 null, file above 2");
}

} // namespace
