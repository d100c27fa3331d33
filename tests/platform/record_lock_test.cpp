// Another node holds the records' lock in the middle of its append: an append
// from here waits for it and lands after that node's record, never over it.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"
#include "tests/fakes/fakes.h"

namespace {

constexpr int Size = 64;

// True once the kernel shows a process waiting for a lock on the file.
bool SomeoneWaitsForALockOn(ino_t inode)
{
    std::ifstream locks("/proc/locks");
    const std::string tag = ":" + std::to_string(inode) + " ";
    for (std::string entry; std::getline(locks, entry);)
        if (entry.find("->") != std::string::npos && entry.find(tag) != std::string::npos)
            return true;
    return false;
}

TEST(RecordLockTest, AnAppendWaitsForTheNodeHoldingTheLock)
{
    ScratchDirectory dir;
    InstallFakes();
    {
        RecordFile f;
        const std::string header(Size, 'h');
        RecordCreate(f, "R.DAT", Size, reinterpret_cast<const uint8_t*>(header.data()));
        RecordClose(f);
    }
    // The other node: its own open of the file, the lock taken, half of its
    // record written.
    int other = open(dir.File("R.DAT").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(other, F_OFD_SETLK, &lock), 0);
    const std::string theirs(Size, 'a');
    ASSERT_EQ(pwrite(other, theirs.data(), Size / 2, Size), Size / 2);
    struct stat st{};
    ASSERT_EQ(fstat(other, &st), 0);

    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        bool ok = false;
        try {
            RecordFile f;
            if (RecordOpen(f, "R.DAT", Size) == 0) {
                const std::string ours(Size, 'b');
                RecordAppend(f, reinterpret_cast<const uint8_t*>(ours.data()));
                RecordClose(f);
                ok = write(report[1], "appended", 8) == 8;
            }
        } catch (...) {
        }
        _exit(ok ? 0 : 1);
    }
    close(report[1]);
    // Until the append is seen waiting for the lock (or, where the kernel does
    // not show that, for a second): an append that does not wait is done by
    // then.
    bool appendedMeanwhile = false;
    for (int i = 0; i < 100 && !SomeoneWaitsForALockOn(st.st_ino); ++i) {
        pollfd p{report[0], POLLIN, 0};
        if (poll(&p, 1, 10) > 0) {
            appendedMeanwhile = true;
            break;
        }
    }
    ASSERT_EQ(pwrite(other, theirs.data() + Size / 2, Size / 2, Size + Size / 2), Size / 2);
    lock.l_type = F_UNLCK;
    ASSERT_EQ(fcntl(other, F_OFD_SETLK, &lock), 0);
    close(other);
    int status = -1;
    waitpid(child, &status, 0);
    close(report[0]);

    EXPECT_FALSE(appendedMeanwhile) << "the append went ahead under another node's lock";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(dir.Read("R.DAT"), std::string(Size, 'h') + theirs + std::string(Size, 'b'));
}

} // namespace
