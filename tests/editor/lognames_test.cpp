// A user name in DRAV.DAT came from a caller's drop file: in the editor's log
// its control bytes must not reach the SysOp's terminal.
#include "tests/editor/editor_fixture.h"

namespace editortest {
namespace {

TEST_F(EditorRun, ARecordsControlBytesReachTheLogAsQuestionMarks)
{
    WriteRecords({User("John\x1b[2J\x07 Smith", "JONES")});
    Type("E\r" + Esc);
    EXPECT_EQ(Run().Code, 0);
    EXPECT_EQ(LogEntries(), (std::vector<std::string>{"9:45p: Editing Statistics for John?[2J? Smith",
                                                      "9:45p: Edit Aborted..", ClosingRule}));
}

}  // namespace
}  // namespace editortest
