// DOOR32.SYS as Linux BBS software writes it for a telnet caller.
#pragma once

#include <string>
#include <vector>

struct Door32Caller {
    std::string CommType = "2";  // 0 local, 1 serial, 2 telnet
    std::string RealName = "Mary Smith";
    std::string Handle = "mary";
    std::string Emulation = "1";  // 0 plain, 1 ANSI
    std::string Minutes = "546";
};

inline std::string Door32Text(const Door32Caller& c, const std::string& lineEnd = "\r\n")
{
    const std::vector<std::string> lines = {c.CommType, "-1",      "115200",  "Dravgate Test BBS",
                                            "1",        c.RealName, c.Handle, "30",
                                            c.Minutes,  c.Emulation, "2"};
    std::string text;
    for (const auto& line : lines)
        text += line + lineEnd;
    return text;
}
