// DOS files on POSIX: name mapping, text lines, record files, locking and the
// run-time error numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/files.h"
#include "tests/fakes/fakes.h"

namespace {

struct FilesTest : ::testing::Test {
    ScratchDirectory Dir;
    void SetUp() override { InstallFakes(); }
};


TEST_F(FilesTest, DosNamesMapToPosixPaths)
{
    Dir.Write("dorinfo1.def", "x");
    Dir.Write("sub/Data.Txt", "x");
    Dir.Write("Exact.TXT", "x");
    Dir.Write("exact.txt", "x");
    struct Case {
        const char* dosName;
        std::string expected;
    } cases[] = {
        {"sub\\Data.Txt", "sub/Data.Txt"},
        {"sub\\DATA.TXT", "sub/Data.Txt"},          // last part found case-blind
        {"DORINFO1.DEF", "dorinfo1.def"},
        {"\\DORINFO1.DEF", Dir.Path + "/dorinfo1.def"},  // leading backslash: the root
        {"exact.txt", "exact.txt"},                 // an exact match is preferred
        {"Exact.TXT", "Exact.TXT"},
        {"EXACT.txt", "Exact.TXT"},                 // of two, the same one every time
        {"NEW.LOG", "NEW.LOG"},                     // missing: as written
        {"SUB\\Data.Txt", "SUB/Data.Txt"},          // directories are taken as written
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapDosName(c.dosName), c.expected) << c.dosName;

    SetRootDirectory(Dir.Path + "/");
    EXPECT_EQ(MapDosName("\\sub\\data.txt"), Dir.Path + "/sub/Data.Txt");
    SetRootDirectory("/");
    EXPECT_EQ(MapDosName("\\DORINFO1.DEF"), "/DORINFO1.DEF");
}

TEST_F(FilesTest, CreatedFilesKeepTheirNameAndExistingOnesAreFoundCaseBlind)
{
    TextFile f;
    ASSERT_EQ(TextCreate(f, "New.Log"), 0);
    TextWriteLine(f, "one");
    TextWrite(f, "two");
    TextClose(f);
    EXPECT_TRUE(Dir.Exists("New.Log"));
    EXPECT_EQ(Dir.Read("New.Log"), "one\r\ntwo");

    ASSERT_EQ(TextOpenAppend(f, "NEW.LOG"), 0);
    TextWriteLine(f, "");
    TextClose(f);
    EXPECT_EQ(Dir.Read("New.Log"), "one\r\ntwo\r\n");
    EXPECT_FALSE(Dir.Exists("NEW.LOG"));
}

TEST_F(FilesTest, TextLinesAreReadByTheirEnds)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"lone CR, no last end", "one\rtwo", {"one", "two"}},
        {"lone LF", "one\ntwo\n", {"one", "two"}},
        {"empty lines", "one\n\n\r\r\ntwo", {"one", "", "", "", "two"}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"Ctrl-Z ends the file", "one\r\n\x1Atwo\r\n", {"one"}},
        {"Ctrl-Z mid-line", "one\x1A", {"one"}},
        {"empty file", "", {}},
        // Longer than the read buffer: cut at 255, CR LF split across refills.
        {"long line", std::string(4999, 'x') + "\r\ny", {std::string(255, 'x'), "y"}},
    };
    for (const auto& c : cases) {
        Dir.Write("T.TXT", c.bytes);
        TextFile f;
        ASSERT_EQ(TextOpenRead(f, "T.TXT"), 0);
        std::vector<std::string> lines;
        while (!TextEof(f) && lines.size() < 10)
            lines.push_back(TextReadLine(f));
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(TextReadLine(f), "") << c.what;  // a read past the end
        TextClose(f);
    }
}

TEST_F(FilesTest, TextCharactersPassUnchangedUntilCtrlZ)
{
    Dir.Write("T.TXT", std::string("a\r\n\xC4\x1A" "b", 6));
    TextFile f;
    ASSERT_EQ(TextOpenRead(f, "T.TXT"), 0);
    std::string got;
    while (!TextEof(f))
        got += static_cast<char>(TextReadChar(f));
    EXPECT_EQ(got, "a\r\n\xC4");
    EXPECT_EQ(TextReadChar(f), 26);
    TextClose(f);
}

TEST_F(FilesTest, FailedOpensGiveTheirDosNumber)
{
    Dir.Write("plain.txt", "x");
    Dir.Write("sub/a.txt", "x");
    struct Case {
        const char* dosName;
        int expected;
    } cases[] = {
        {"MISSING.TXT", DosFileNotFound},
        {"", DosFileNotFound},
        {"NODIR\\A.TXT", DosPathNotFound},
        {"plain.txt\\A.TXT", DosPathNotFound},
        {"sub", DosAccessDenied},
    };
    for (const auto& c : cases) {
        TextFile t;
        EXPECT_EQ(TextOpenRead(t, c.dosName), c.expected) << c.dosName;
        EXPECT_EQ(t.Fd, -1);
        RecordFile r;
        EXPECT_EQ(RecordOpen(r, c.dosName, 10), c.expected) << c.dosName;
        EXPECT_EQ(r.Fd, -1);
    }
    TextFile t;
    EXPECT_EQ(TextCreate(t, "sub"), DosAccessDenied);
    EXPECT_EQ(TextOpenAppend(t, "MISSING.TXT"), DosFileNotFound);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    int tooMany = TextOpenRead(t, "plain.txt");
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(tooMany, DosTooManyOpenFiles);

    EXPECT_EQ(RunTimeErrorOf([] {
                  RecordFile r;
                  uint8_t first[10] = {};
                  RecordCreate(r, "NODIR\\DRAV.DAT", 10, first);
              }),
              DosPathNotFound);
}

TEST_F(FilesTest, RecordFilesAreCreatedPrivate)
{
    mode_t previous = umask(022);
    RecordFile f;
    RecordCreate(f, "R.DAT", 4, reinterpret_cast<const uint8_t*>("HEAD"));
    RecordClose(f);
    umask(previous);
    struct stat st{};
    ASSERT_EQ(stat(Dir.File("R.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Dir.Read("R.DAT"), "HEAD");
}

// A node that found no file and creates it late must not wipe what another
// node created and appended meanwhile; a file with no whole record is
// started afresh.
TEST_F(FilesTest, CreatingLeavesAFileThatAlreadyHoldsRecords)
{
    const auto* head = reinterpret_cast<const uint8_t*>("HEAD");
    struct Case {
        const char* Before;
        const char* After;
    } cases[] = {
        {nullptr, "HEAD"},
        {"", "HEAD"},
        {"AB", "HEAD"},
        {"HEADAAAA", "HEADAAAA"},
        {"HEADAAAAB", "HEADAAAAB"},
    };
    for (const auto& c : cases) {
        std::remove(Dir.File("R.DAT").c_str());
        if (c.Before)
            Dir.Write("R.DAT", c.Before);
        RecordFile f;
        RecordCreate(f, "R.DAT", 4, head);
        RecordClose(f);
        EXPECT_EQ(Dir.Read("R.DAT"), c.After) << (c.Before ? c.Before : "(none)");
    }
}

TEST_F(FilesTest, RecordsAreCountedWholeAndAReadPastThemIsError100)
{
    Dir.Write("R.DAT", "AAAABBBBCC");  // two records of 4 and two stray bytes
    RecordFile f;
    ASSERT_EQ(RecordOpen(f, "R.DAT", 4), 0);
    EXPECT_EQ(RecordCount(f), 2);
    uint8_t buf[4];
    RecordRead(f, buf);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "AAAA");
    RecordRead(f, buf);
    EXPECT_TRUE(RecordEof(f));
    EXPECT_EQ(RunTimeErrorOf([&] { RecordRead(f, buf); }), DosReadPastEnd);
    EXPECT_EQ(f.Fd, -1);  // closed on the way out

    // An append lands on the first incomplete record, over the stray bytes.
    ASSERT_EQ(RecordOpen(f, "R.DAT", 4), 0);
    const uint8_t rec[4] = {'D', 'D', 'D', 'D'};
    RecordAppend(f, rec);
    EXPECT_EQ(f.Position, 3);
    RecordSeek(f, 0);
    const uint8_t first[4] = {'Z', 'Z', 'Z', 'Z'};
    RecordWrite(f, first);
    EXPECT_EQ(f.Position, 1);
    RecordClose(f);
    EXPECT_EQ(Dir.Read("R.DAT"), "ZZZZBBBBDDDD");
}

TEST_F(FilesTest, WritesThatDoNotCompleteAreError101)
{
    const uint8_t rec[4] = {1, 2, 3, 4};
    EXPECT_EQ(RunTimeErrorOf([&] {
                  RecordFile f;
                  ASSERT_EQ(RecordOpen(f, "/dev/full", 4), 0);
                  RecordWrite(f, rec);
              }),
              DosWriteIncomplete);
    EXPECT_EQ(RunTimeErrorOf([&] {
                  RecordFile f;
                  ASSERT_EQ(RecordOpen(f, "/dev/full", 4), 0);
                  RecordAppend(f, rec);
              }),
              DosWriteIncomplete);
    EXPECT_EQ(RunTimeErrorOf([] {
                  TextFile f;
                  ASSERT_EQ(TextOpenAppend(f, "/dev/full"), 0);
                  TextWriteLine(f, "line");
              }),
              DosWriteIncomplete);
}

// Two processes appending at once, each through its own open of the file:
// every record of both must be in the file, whole.
TEST_F(FilesTest, ConcurrentAppendsKeepEveryRecord)
{
    constexpr int PerWriter = 2000;
    constexpr int Size = 64;
    {
        RecordFile f;
        uint8_t first[Size] = {};
        RecordCreate(f, "R.DAT", Size, first);
        RecordClose(f);
        // Start from an empty file: the count below is of appends alone.
        ASSERT_EQ(truncate(Dir.File("R.DAT").c_str(), 0), 0);
    }
    auto appendAll = [&](char tag) {
        RecordFile f;
        if (RecordOpen(f, "R.DAT", Size) != 0)
            return false;
        for (int i = 0; i < PerWriter; ++i) {
            uint8_t rec[Size];
            std::memset(rec, tag, sizeof rec);
            std::memcpy(rec, &i, sizeof i);
            RecordAppend(f, rec);
        }
        RecordClose(f);
        return true;
    };
    // Both start together, so that their appends overlap.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = false;
        char c;
        close(go[1]);
        try {
            ok = read(go[0], &c, 1) == 1 && appendAll('b');
        } catch (...) {
        }
        _exit(ok ? 0 : 1);
    }
    close(go[0]);
    ASSERT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    bool ok = appendAll('a');
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::string bytes = Dir.Read("R.DAT");
    ASSERT_EQ(bytes.size(), static_cast<size_t>(2 * PerWriter * Size));
    std::vector<int> seen[2] = {std::vector<int>(PerWriter), std::vector<int>(PerWriter)};
    for (size_t at = 0; at < bytes.size(); at += Size) {
        char tag = bytes[at + Size - 1];
        ASSERT_TRUE(tag == 'a' || tag == 'b');
        EXPECT_EQ(bytes.substr(at + sizeof(int), Size - sizeof(int)),
                  std::string(Size - sizeof(int), tag));
        int i;
        std::memcpy(&i, bytes.data() + at, sizeof i);
        ASSERT_TRUE(i >= 0 && i < PerWriter);
        ++seen[tag - 'a'][i];
    }
    for (auto& s : seen)
        for (int n : s)
            EXPECT_EQ(n, 1);
}

}  // namespace
