// DOS files on POSIX: name mapping, text lines, record files, locking and the
// run-time error numbers.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/dos_names.h"
#include "platform/record_files.h"
#include "platform/text_files.h"
#include "platform/trusted_open.h"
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
    ASSERT_EQ(TextOpenAppendOrCreate(f, "New.Log"), 0);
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
    EXPECT_EQ(TextOpenAppendOrCreate(t, "sub"), DosAccessDenied);
    EXPECT_EQ(TextOpenAppend(t, "MISSING.TXT"), DosFileNotFound);
    EXPECT_EQ(TextOpenAppendOrCreate(t, "NODIR\\A.TXT"), DosPathNotFound);
    for (const char* name : {"MISSING.TXT", "NODIR\\A.TXT", ""})
        EXPECT_FALSE(FileCanOpenReadWrite(name)) << name;

    EXPECT_EQ(RunTimeErrorOf([] {
                  RecordFile r;
                  uint8_t first[10] = {};
                  RecordCreate(r, "NODIR\\DRAV.DAT", 10, first);
              }),
              DosPathNotFound);
}

// With no descriptor to be had, a file that is there must not pass for a
// missing one: every open, tested or not, ends the program with error 4.
TEST_F(FilesTest, AnOpenWithNoDescriptorLeftIsError4)
{
    Dir.Write("plain.txt", "x");
    const std::vector<std::pair<const char*, void (*)(const char*)>> opens = {
        {"FileOpenError", [](const char* n) { FileOpenError(n); }},
        {"FileCanOpenReadWrite", [](const char* n) { FileCanOpenReadWrite(n); }},
        {"FileSizeOf", [](const char* n) { FileSizeOf(n); }},
        {"TextOpenRead", [](const char* n) { TextFile t; TextOpenRead(t, n); }},
        {"TextOpenAppend", [](const char* n) { TextFile t; TextOpenAppend(t, n); }},
        {"TextOpenAppendOrCreate", [](const char* n) { TextFile t; TextOpenAppendOrCreate(t, n); }},
        {"RecordOpen", [](const char* n) { RecordFile r; RecordOpen(r, n, 4); }},
        {"RecordCreate",
         [](const char* n) { RecordFile r; RecordCreate(r, n, 4, reinterpret_cast<const uint8_t*>("HEAD")); }},
    };
    // A sanitized build checks a virtual call's object the first time it
    // meets its type, through a pipe: met here, while descriptors are left.
    RunTimeErrorOf([] { Host->RunTimeError(DosTooManyOpenFiles); });
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    for (const auto& [what, opener] : opens)
        for (const char* name : {"plain.txt", "MISSING.TXT"}) {
            auto open = opener;
            rlimit none = saved;
            none.rlim_cur = 0;
            ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
            int error = RunTimeErrorOf([&] { open(name); });
            setrlimit(RLIMIT_NOFILE, &saved);
            EXPECT_EQ(error, DosTooManyOpenFiles) << what << " " << name;
        }
    EXPECT_EQ(Dir.Read("plain.txt"), "x");
    EXPECT_FALSE(Dir.Exists("MISSING.TXT"));
}

// Whatever the umask: a records file is made 0600, and a log keeps at least
// our own read and write, so that the next run can open what this one made,
// and is never writable by group or others. A file that is there keeps the
// mode it has.
TEST_F(FilesTest, CreatedFilesStayOursToWriteWhateverTheUmask)
{
    struct Case {
        mode_t mask;
        mode_t log;
    } cases[] = {
        {022, 0644}, {0, 0644}, {002, 0644}, {020, 0644}, {027, 0640}, {077, 0600},
        {0277, 0600}, {0377, 0600}, {0577, 0600}, {0777, 0600},
    };
    for (const auto& c : cases) {
        std::remove(Dir.File("R.DAT").c_str());
        std::remove(Dir.File("X.LOG").c_str());
        mode_t previous = umask(c.mask);
        RecordFile f;
        RecordCreate(f, "R.DAT", 4, reinterpret_cast<const uint8_t*>("HEAD"));
        RecordClose(f);
        TextFile t;
        EXPECT_EQ(TextOpenAppendOrCreate(t, "X.LOG"), 0);
        TextClose(t);
        umask(previous);
        struct stat st{};
        ASSERT_EQ(stat(Dir.File("R.DAT").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << std::oct << c.mask;
        ASSERT_EQ(stat(Dir.File("X.LOG").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.log) << std::oct << c.mask;
        EXPECT_EQ(Dir.Read("R.DAT"), "HEAD");
        EXPECT_EQ(RecordOpen(f, "R.DAT", 4), 0) << std::oct << c.mask;
        RecordClose(f);
        EXPECT_EQ(TextOpenAppend(t, "X.LOG"), 0) << std::oct << c.mask;
        TextClose(t);
    }
    // The SysOp's own choice for a log that is there stands.
    mode_t previous = umask(0);
    ASSERT_EQ(chmod(Dir.File("X.LOG").c_str(), 0666), 0);
    TextFile t;
    EXPECT_EQ(TextOpenAppendOrCreate(t, "X.LOG"), 0);
    TextClose(t);
    umask(previous);
    struct stat st{};
    ASSERT_EQ(stat(Dir.File("X.LOG").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
}

// The open file itself must be ours or root's and have one name: another
// user's file (planted in a directory they can write) and a second name of a
// file (a hard link) are refused as access denied, by every open. Another
// user's file needs root to be made; without it that case is left out.
TEST_F(FilesTest, OnlyOurOwnFilesWithOneNameAreOpened)
{
    constexpr uid_t Other = 65534;
    struct Case {
        const char* what;
        bool otherOwner;
        bool secondName;
        bool opened;
    } cases[] = {
        {"ours", false, false, true},
        {"another user's", true, false, false},
        {"ours with a second name", false, true, false},
    };
    for (const auto& c : cases) {
        if (c.otherOwner && geteuid() != 0)
            continue;
        std::remove(Dir.File("F.DAT").c_str());
        std::remove(Dir.File("elsewhere").c_str());
        Dir.Write("F.DAT", "HEADBODY");
        if (c.otherOwner) {
            ASSERT_EQ(chown(Dir.File("F.DAT").c_str(), Other, Other), 0);
        }
        if (c.secondName) {
            ASSERT_EQ(link(Dir.File("F.DAT").c_str(), Dir.File("elsewhere").c_str()), 0);
        }
        const int expected = c.opened ? 0 : DosAccessDenied;
        TextFile t;
        EXPECT_EQ(TextOpenRead(t, "F.DAT"), expected) << c.what;
        TextClose(t);
        EXPECT_EQ(TextOpenAppend(t, "F.DAT"), expected) << c.what;
        TextClose(t);
        EXPECT_EQ(TextOpenAppendOrCreate(t, "f.dat"), expected) << c.what;
        TextClose(t);
        RecordFile r;
        EXPECT_EQ(RecordOpen(r, "F.DAT", 4), expected) << c.what;
        RecordClose(r);
        EXPECT_EQ(FileOpenError("F.DAT"), expected) << c.what;
        EXPECT_EQ(FileSizeOf("F.DAT"), c.opened ? 8 : -1) << c.what;
        EXPECT_EQ(RunTimeErrorOf([] {
                      RecordFile f;
                      RecordCreate(f, "F.DAT", 4, reinterpret_cast<const uint8_t*>("XXXX"));
                      RecordClose(f);
                  }),
                  expected)
            << c.what;
        EXPECT_EQ(Dir.Read("F.DAT"), "HEADBODY") << c.what;
    }
}

// What the editor tells apart: not there, or there and not to be opened.
TEST_F(FilesTest, OpenErrorsTellAMissingFileFromOneThatCannotBeOpened)
{
    Dir.Write("rw.dat", "x");
    Dir.Write("ro.dat", "x");
    ASSERT_EQ(chmod(Dir.File("ro.dat").c_str(), 0400), 0);
    struct Case {
        const char* name;
        int expected;
    } cases[] = {
        {"RW.DAT", 0},
        {"MISSING.DAT", DosFileNotFound},
        {"NODIR\\X.DAT", DosPathNotFound},
        {"rw.dat\\X.DAT", DosPathNotFound},
        // Read-only, for root too: no write bit.
        {"RO.DAT", DosAccessDenied},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileOpenError(c.name), c.expected) << c.name;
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

// The file-size limit of this process for one scope, with SIGXFSZ ignored so
// that a write past it fails instead of killing the test.
struct FileSizeLimit {
    rlimit Saved{};
    void (*SavedSignal)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &Saved);
        SavedSignal = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = Saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &Saved);
        signal(SIGXFSZ, SavedSignal);
    }
};

// A write that stops part way is error 101 and leaves the file as it was:
// the limit lets each of these writes in only in part.
TEST_F(FilesTest, WritesThatDoNotCompleteAreError101AndLeaveNoPartBehind)
{
    const auto* rec = reinterpret_cast<const uint8_t*>("DDDD");
    struct Case {
        const char* what;
        std::string before;
        rlim_t limit;
        void (*write)(const uint8_t*);
    } cases[] = {
        {"append after whole records", "AAAABBBB", 10,
         [](const uint8_t* r) {
             RecordFile f;
             RecordOpen(f, "R.DAT", 4);
             RecordAppend(f, r);
         }},
        {"append over stray bytes", "AAAABB", 7,
         [](const uint8_t* r) {
             RecordFile f;
             RecordOpen(f, "R.DAT", 4);
             RecordAppend(f, r);
         }},
        {"rewrite of the last, short record", "AAAABB", 7,
         [](const uint8_t* r) {
             RecordFile f;
             RecordOpen(f, "R.DAT", 4);
             RecordSeek(f, 1);
             RecordWrite(f, r);
         }},
        {"first record over stray bytes", "AB", 3,
         [](const uint8_t* r) {
             RecordFile f;
             RecordCreate(f, "R.DAT", 4, r);
         }},
        {"log line", "one\r\n", 8,
         [](const uint8_t*) {
             TextFile f;
             TextOpenAppend(f, "R.DAT");
             TextWriteLine(f, "line");
         }},
    };
    for (const auto& c : cases) {
        Dir.Write("R.DAT", c.before);
        int error;
        {
            FileSizeLimit limit(c.limit);
            error = RunTimeErrorOf([&] { c.write(rec); });
        }
        EXPECT_EQ(error, DosWriteIncomplete) << c.what;
        EXPECT_EQ(Dir.Read("R.DAT"), c.before) << c.what;
    }
}

// FIFOs and devices are refused at once, as access denied; a FIFO with no
// writer would otherwise hold an open for ever.
TEST_F(FilesTest, OnlyRegularFilesAreOpenedAndNoOpenWaits)
{
    ASSERT_EQ(mkfifo(Dir.File("FIFO").c_str(), 0600), 0);
    alarm(20);  // a blocked open ends the test instead of hanging it
    for (const char* name : {"FIFO", "/dev/null"}) {
        EXPECT_FALSE(FileCanOpenReadWrite(name)) << name;
        EXPECT_EQ(FileSizeOf(name), -1) << name;
        TextFile t;
        EXPECT_EQ(TextOpenRead(t, name), DosAccessDenied) << name;
        EXPECT_EQ(TextOpenAppend(t, name), DosAccessDenied) << name;
        EXPECT_EQ(TextOpenAppendOrCreate(t, name), DosAccessDenied) << name;
        RecordFile r;
        EXPECT_EQ(RecordOpen(r, name, 4), DosAccessDenied) << name;
        EXPECT_EQ(RunTimeErrorOf([&] { RecordCreate(r, name, 4, reinterpret_cast<const uint8_t*>("HEAD")); }),
                  DosAccessDenied)
            << name;
    }
    alarm(0);
}

// A link at the end of a name is followed only when it belongs to us or to
// root, and a file is never created through one. Links of another user need
// root to be made; without it those cases are left out.
TEST_F(FilesTest, LinksAreFollowedOnlyWhenTheyAreOurs)
{
    constexpr uid_t Other = 65534;
    Dir.Write("target", "TARGET");
    struct Case {
        const char* what;
        const char* pointsTo;
        bool ours;
        bool followed;
        bool needsOther;
    } cases[] = {
        {"our link to a file", "target", true, true, false},
        {"our link by its full path", nullptr, true, true, false},
        {"another user's link to a file", "target", false, false, true},
        {"our link to another user's link", "other", true, false, true},
    };
    const bool canChown = geteuid() == 0;
    if (canChown) {
        ASSERT_EQ(symlink("target", Dir.File("other").c_str()), 0);
        ASSERT_EQ(lchown(Dir.File("other").c_str(), Other, Other), 0);
    }
    for (const auto& c : cases) {
        if (c.needsOther && !canChown)
            continue;
        std::string to = c.pointsTo ? c.pointsTo : Dir.File("target");
        std::remove(Dir.File("LINK").c_str());
        ASSERT_EQ(symlink(to.c_str(), Dir.File("LINK").c_str()), 0);
        if (!c.ours) {
            ASSERT_EQ(lchown(Dir.File("LINK").c_str(), Other, Other), 0);
        }
        int expected = c.followed ? 0 : DosAccessDenied;
        TextFile t;
        EXPECT_EQ(TextOpenRead(t, "LINK"), expected) << c.what;
        TextClose(t);
        RecordFile r;
        EXPECT_EQ(RecordOpen(r, "LINK", 4), expected) << c.what;
        RecordClose(r);
        EXPECT_EQ(FileSizeOf("LINK"), c.followed ? 6 : -1) << c.what;
        EXPECT_EQ(TextOpenAppendOrCreate(t, "LINK"), expected) << c.what;
        TextClose(t);
    }

    // A link to a missing file, ours or not: nothing is created at its end.
    for (bool ours : {true, false}) {
        if (!ours && !canChown)
            continue;
        std::remove(Dir.File("LINK").c_str());
        ASSERT_EQ(symlink("made", Dir.File("LINK").c_str()), 0);
        if (!ours) {
            ASSERT_EQ(lchown(Dir.File("LINK").c_str(), Other, Other), 0);
        }
        TextFile t;
        EXPECT_EQ(TextOpenAppendOrCreate(t, "LINK"), DosAccessDenied) << ours;
        EXPECT_EQ(RunTimeErrorOf([] {
                      RecordFile r;
                      RecordCreate(r, "LINK", 4, reinterpret_cast<const uint8_t*>("HEAD"));
                  }),
                  DosAccessDenied)
            << ours;
        EXPECT_FALSE(Dir.Exists("made")) << ours;
    }
}

// A link's relative target names a file from the directory the link is in,
// as the system reads it, whatever the program's working directory.
TEST_F(FilesTest, ARelativeLinkTargetIsFoundFromTheLinksOwnDirectory)
{
    // The working directory has a "target" too, which is not the one meant.
    Dir.Write("target", "WORKING DIRECTORY");
    Dir.Write("sub/target", "BESIDE THE LINK");
    Dir.Write("top", "ONE UP");
    Dir.Write("other/target", "BESIDE THE SECOND LINK");
    ASSERT_EQ(symlink("target", Dir.File("sub/SIDE").c_str()), 0);
    ASSERT_EQ(symlink("../top", Dir.File("sub/UP").c_str()), 0);
    ASSERT_EQ(symlink("../other/NEXT", Dir.File("sub/HOP").c_str()), 0);
    ASSERT_EQ(symlink("target", Dir.File("other/NEXT").c_str()), 0);
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"sub\\SIDE", "BESIDE THE LINK"},
        {"sub\\UP", "ONE UP"},
        // The second link's target is read from the second link's directory.
        {"sub\\HOP", "BESIDE THE SECOND LINK"},
    };
    for (const Case& c : cases) {
        TextFile t;
        int error = TextOpenRead(t, c.name);
        EXPECT_EQ(error, 0) << c.name;
        if (error != 0)
            continue;
        EXPECT_EQ(TextReadLine(t), c.text) << c.name;
        TextClose(t);
    }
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

// Another open of the records holds their lock in the middle of its append:
// an append from here waits for it and lands after that record, never over
// it. The other open is another node's, or one of this same process (a lock
// of the process would not keep it out: its appends would go straight
// through, and its unlock would drop the other open's lock).
TEST_F(FilesTest, AnAppendWaitsForAnotherOpenHoldingTheLock)
{
    constexpr int Size = 64;
    struct Case {
        const char* What;
        bool SameProcess;
    } cases[] = {{"another node", false}, {"this process", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        {
            RecordFile f;
            const std::string header(Size, 'h');
            RecordCreate(f, "R.DAT", Size, reinterpret_cast<const uint8_t*>(header.data()));
            RecordClose(f);
            // Each case starts from the header alone.
            ASSERT_EQ(truncate(Dir.File("R.DAT").c_str(), Size), 0);
        }
        // The other open: the lock taken (by another node, one of its own;
        // in this process, the process's, which only another open's own lock
        // runs into), half of its record written.
        int other = open(Dir.File("R.DAT").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        const int setLock = c.SameProcess ? F_SETLK : F_OFD_SETLK;
        struct flock lock{};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        ASSERT_EQ(fcntl(other, setLock, &lock), 0);
        const std::string theirs(Size, 'a');
        ASSERT_EQ(pwrite(other, theirs.data(), Size / 2, Size), Size / 2);
        struct stat st{};
        ASSERT_EQ(fstat(other, &st), 0);

        int report[2];
        ASSERT_EQ(pipe(report), 0);
        auto append = [&] {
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
            return ok;
        };
        pid_t child = -1;
        std::thread thread;
        bool threadOk = false;
        if (c.SameProcess) {
            thread = std::thread([&] { threadOk = append(); });
        } else {
            child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(report[0]);
                _exit(append() ? 0 : 1);
            }
        }
        // Until the append is seen waiting for the lock (or, where the kernel
        // does not show that, for a second): an append that does not wait is
        // done by then.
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
        fcntl(other, setLock, &lock);
        close(other);
        bool ended = false;
        if (c.SameProcess) {
            thread.join();
            ended = threadOk;
        } else {
            int status = -1;
            waitpid(child, &status, 0);
            ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        close(report[0]);
        close(report[1]);

        EXPECT_FALSE(appendedMeanwhile) << "the append went ahead under another open's lock";
        EXPECT_TRUE(ended);
        EXPECT_EQ(Dir.Read("R.DAT"), std::string(Size, 'h') + theirs + std::string(Size, 'b'));
    }
}

}  // namespace
