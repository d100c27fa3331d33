#include "platform/install.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

#include "platform/interfaces.h"
#include "platform/real_clock.h"
#include "platform/real_host.h"
#include "platform/signals.h"
#include "platform/stdio_link.h"
#include "platform/terminal_console.h"

void InstallRealPlatform(ProgramKind kind)
{
    // Glyphs are drawn and keys read as UTF-8, whatever locale the BBS left.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    InstallSignalHandlers();

    // Alive until the process ends; never destroyed, so that nothing is torn
    // down under an exit.
    static StdioLink* link = new StdioLink(STDIN_FILENO, STDOUT_FILENO);
    static TerminalConsole* console = new TerminalConsole(
        kind == ProgramKind::Door ? std::function<bool()>([] { return link->Served(); }) : nullptr);
    static RealClock* clock = new RealClock(link, console);
    static RealHost* host = new RealHost(link, console);
    link->AlsoHangUp(STDERR_FILENO);
    // What the implementations need of each other is handed to them here;
    // none of them reaches for the globals below.
    link->OnServed = [] { console->LinkServed(); };
    link->SetView(console);
    console->SetHost(host);
    EndProgramThrough(host);

    Kbd = console;
    View = console;
    Link = link;
    Clk = clock;
    Host = host;
}
