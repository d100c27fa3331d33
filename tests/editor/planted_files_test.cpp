// The real dravedit as the BBS's unprivileged user runs it on a terminal:
// a DRAV.DAT that is there but must not or cannot be opened is a run-time
// error, never "not found"; so is a terminal that is there while no
// descriptor is left for it. Beside it, the warning for a records file that
// others may read.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/trusted_open.h"
#include "tests/editor/bbs_user_directory.h"
#include "tests/platform/terminal_child.h"
#include "tests/fakes/sanitized.h"

namespace editortest {
namespace {

class EditorAsBbsUser : public BbsUserDirectory {
protected:
    // Others may plant files in it.
    void SetUp() override { SetUpDirectory(0777); }

    void Plant(const std::string& name, const std::string& bytes, const LocalUser& owner, mode_t mode)
    {
        Dir.Write(name, bytes);
        ASSERT_EQ(chown(Dir.File(name).c_str(), owner.Uid, owner.Gid), 0);
        ASSERT_EQ(chmod(Dir.File(name).c_str(), mode), 0);
    }

    // Runs dravedit as the BBS user (with at most so many descriptors, 0 for
    // no limit) until it ends by itself; its exit code.
    int RunEditorAs(rlim_t descriptors, TerminalChild*& out)
    {
        const std::string path = Dir.Path;
        const LocalUser bbs = Users.Bbs;
        const std::string program = Program;
        child_ = std::make_unique<TerminalChild>(ChildOptions{}, [path, bbs, descriptors, program] {
            for (int fd = 3; fd < 256; ++fd)
                close(fd);
            rlimit few{descriptors, descriptors};
            if (chdir(path.c_str()) != 0 || !BecomeUser(bbs) ||
                (descriptors && setrlimit(RLIMIT_NOFILE, &few) != 0))
                _exit(126);
            execl(program.c_str(), "dravedit", static_cast<char*>(nullptr));
            _exit(127);
        });
        out = child_.get();
        return child_->Finish();
    }

private:
    std::unique_ptr<TerminalChild> child_;
};

TEST_F(EditorAsBbsUser, ARecordsFileThatCannotBeOpenedIsRunTimeError5)
{
    const std::string records = RecordsBytes({User("Mary Ann Hollis", "SMITH")});
    struct Case {
        const char* what;
        bool planterOwns;
        bool secondName;
        mode_t mode;
    } cases[] = {
        {"another user's", true, false, 0666},
        {"ours with a second name", false, true, 0600},
        {"ours, read-only", false, false, 0400},
    };
    for (const auto& c : cases) {
        for (const char* name : {"DRAV.DAT", "DRAVEDIT.LOG", "other"})
            std::remove(Dir.File(name).c_str());
        Plant("DRAV.DAT", records, c.planterOwns ? Users.Planter : Users.Bbs, c.mode);
        if (c.secondName) {
            ASSERT_EQ(link(Dir.File("DRAV.DAT").c_str(), Dir.File("other").c_str()), 0);
        }
        TerminalChild* child = nullptr;
        EXPECT_EQ(RunEditorAs(0, child), DosAccessDenied) << c.what;
        EXPECT_EQ(child->Errors, "Runtime error 5\n") << c.what;
        EXPECT_EQ(child->Terminal.find("Not Found"), std::string::npos) << c.what;
        EXPECT_EQ(Dir.Read("DRAV.DAT"), records) << c.what;
    }
}

// 4 and 6 run out at the terminal's open, 7 when its description is read, 8
// at the log.
TEST_F(EditorAsBbsUser, ShortOfDescriptorsIsRunTimeError4)
{
    if (Sanitized)
        GTEST_SKIP() << "a sanitized program needs descriptors of its own";
    Plant("DRAV.DAT", RecordsBytes({User("Mary Ann Hollis", "SMITH")}), Users.Bbs, 0600);
    for (rlim_t descriptors : {4, 6, 7, 8}) {
        TerminalChild* child = nullptr;
        EXPECT_EQ(RunEditorAs(descriptors, child), DosTooManyOpenFiles) << descriptors;
        EXPECT_EQ(child->Errors, "Runtime error 4\n") << descriptors;
        EXPECT_EQ(child->Terminal.find("Needs a Terminal"), std::string::npos) << descriptors;
        EXPECT_EQ(child->Terminal.find("Not Found"), std::string::npos) << descriptors;
    }
}

TEST_F(EditorRun, ARecordsFileOthersMayReadIsLeftAndLogged)
{
    WriteRecords({User("Mary Ann Hollis", "SMITH")});
    ASSERT_EQ(chmod(Dir.File("DRAV.DAT").c_str(), 0644), 0);
    Type(Esc);
    EXPECT_EQ(Run().Code, 0);
    EXPECT_EQ(LogEntries(),
              (std::vector<std::string>{
                  "9:45p: Warning!  DRAV.DAT Can Be Read by Other Users..  chmod 600 DRAV.DAT",
                  ClosingRule}));
    struct stat st{};
    ASSERT_EQ(stat(Dir.File("DRAV.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

}  // namespace
}  // namespace editortest
