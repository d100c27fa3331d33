// The real dravedit started by root in the BBS user's directory, as a SysOp
// often starts it: it works as the owner of DRAV.DAT (of the directory when
// there is none), so that every file it leaves is theirs and their own runs
// go on; when root cannot become them, it names them and touches nothing.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/editor/bbs_user_directory.h"
#include "tests/editor/terminal_text.h"
#include "tests/platform/terminal_child.h"

namespace editortest {
namespace {

class EditorAsRoot : public BbsUserDirectory {
protected:
    void SetUp() override { SetUpDirectory(0755); }

    // Runs dravedit in the directory, as root or as the BBS user; root may be
    // denied the power to change its user id. Esc at the browser's menu.
    std::unique_ptr<TerminalChild> Run(bool asRoot, bool withoutSetuid = false)
    {
        const std::string path = Dir.Path, program = Program;
        const LocalUser bbs = Users.Bbs;
        auto child = std::make_unique<TerminalChild>(ChildOptions{}, [=] {
            for (int fd = 3; fd < 256; ++fd)
                close(fd);
            if (chdir(path.c_str()) != 0 || (!asRoot && !BecomeUser(bbs)) ||
                (withoutSetuid && prctl(PR_CAPBSET_DROP, CAP_SETUID, 0, 0, 0) != 0))
                _exit(126);
            execl(program.c_str(), "dravedit", static_cast<char*>(nullptr));
            _exit(127);
        });
        AwaitMenu(*child);
        child->Type(Esc);
        return child;
    }

    // The names in the directory that are not the BBS user's.
    std::string NotTheirs() const
    {
        std::string names;
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path)) {
            struct stat st{};
            if (lstat(entry.path().c_str(), &st) != 0 || st.st_uid != Users.Bbs.Uid ||
                st.st_gid != Users.Bbs.Gid)
                names += entry.path().filename().string() + " ";
        }
        return names;
    }
};

// Root's run, then the BBS user's: both end as usual, and nothing in the
// directory is root's.
TEST_F(EditorAsRoot, WorksAsTheOwnerAndLeavesOnlyTheirFiles)
{
    struct Case {
        const char* what;
        bool records;  // DRAV.DAT there, else the directory alone tells the owner
        const char* screen;
    } cases[] = {
        {"their DRAV.DAT", true, "ThanksforUsingDRAVEDIT!"},
        {"no DRAV.DAT in their directory", false, "DRAV.DATNotFound..NothingtoEdit.."},
    };
    for (const auto& c : cases) {
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path))
            std::filesystem::remove(entry.path());
        if (c.records) {
            Dir.Write("DRAV.DAT", RecordsBytes({User("Mary Ann Hollis", "SMITH")}));
            ASSERT_EQ(chown(Dir.File("DRAV.DAT").c_str(), Users.Bbs.Uid, Users.Bbs.Gid), 0);
        }
        for (bool asRoot : {true, false}) {
            const std::string who = asRoot ? "root" : "the BBS user";
            auto child = Run(asRoot);
            EXPECT_EQ(child->Finish(), 0) << c.what << ", " << who;
            EXPECT_EQ(child->Errors, "") << c.what << ", " << who;
            EXPECT_NE(Visible(child->Terminal).find(c.screen), std::string::npos) << c.what << ", " << who;
            EXPECT_TRUE(Dir.Exists("DRAVEDIT.LOG")) << c.what << ", " << who;
            EXPECT_EQ(NotTheirs(), "") << c.what << ", " << who;
        }
    }
}

// Root that may not change its user id is told whom to run as, and leaves
// no file behind.
TEST_F(EditorAsRoot, RootThatCannotBecomeTheOwnerSaysWhoToRunAs)
{
    struct Case {
        bool records;  // DRAV.DAT there, else the directory tells the owner
        const char* message;
    } cases[] = {
        {true, "DRAVEDIT.EXE Could Not Become dravbbs, Who Owns DRAV.DAT..  "
               "Run It as dravbbs..  Nothing Done..\n"},
        {false, "DRAVEDIT.EXE Could Not Become dravbbs, Who Owns This Directory..  "
                "Run It as dravbbs..  Nothing Done..\n"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(Dir.File("DRAV.DAT"));
        if (c.records) {
            Dir.Write("DRAV.DAT", RecordsBytes({User("Mary Ann Hollis", "SMITH")}));
            ASSERT_EQ(chown(Dir.File("DRAV.DAT").c_str(), Users.Bbs.Uid, Users.Bbs.Gid), 0);
        }
        auto child = Run(true, true);
        const int code = child->Finish();
        if (code == 126)
            GTEST_SKIP() << "this root may not drop CAP_SETUID from its bounding set";
        EXPECT_EQ(code, 1) << c.records;
        EXPECT_EQ(child->Errors, c.message);
        EXPECT_FALSE(Dir.Exists("DRAVEDIT.LOG")) << c.records;
        EXPECT_EQ(NotTheirs(), "") << c.records;
    }
}

}  // namespace
}  // namespace editortest
