// For tests of the real dravedit in a directory of the BBS's unprivileged
// user: the two local users and a copy of the program that user can run.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/editor/editor_fixture.h"
#include "tests/platform/other_users.h"

namespace editortest {

class BbsUserDirectory : public ::testing::Test {
protected:
    ScratchDirectory Dir;
    OtherUsers Users;
    std::string Program;  // dravedit where the BBS user can run it

    // The directory is the BBS user's, with this mode.
    void SetUpDirectory(mode_t mode)
    {
        Users = GetOtherUsers();
        if (!Users.Missing.empty())
            GTEST_SKIP() << Users.Missing;
        Program = ReachableProgram(DRAVEDIT_BINARY);
        ASSERT_FALSE(Program.empty());
        ASSERT_EQ(chmod(Dir.Path.c_str(), mode), 0);
        ASSERT_EQ(chown(Dir.Path.c_str(), Users.Bbs.Uid, Users.Bbs.Gid), 0);
    }
};

} // namespace editortest
