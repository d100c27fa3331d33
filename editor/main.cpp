#include "doordriver/init.h"
#include "editor/editor.h"
#include "platform/install.h"
#include "platform/interfaces.h"
#include "platform/run_as_owner.h"
#include "platform/signals.h"

int main()
{
    // First of all: a Ctrl-C typed while the terminal is still in cooked
    // mode must not end the program half set up.
    IgnoreInterruptKeys();
    InstallRealPlatform(ProgramKind::Editor);
    // Root, as a SysOp often is, edits the BBS user's records as that user,
    // before any file is opened: a log that root made there would lock the
    // BBS user's own runs out.
    const RunAsOwnerResult owner = RunAsOwnerOf("DRAV.DAT");
    if (!owner.Ok)
        Host->Fail(1, "DRAVEDIT.EXE Could Not Become " + owner.Owner + ", Who Owns " +
                          (owner.OwnsDirectory ? "This Directory" : "DRAV.DAT") + "..  Run It as " +
                          owner.Owner + "..  Nothing Done..");
    InitDoorDriver();
    RunEditor();
}
