// DOOR.SYS and CHAIN.TXT as BBS software writes them, with the fields that
// the door reads filled in and the others as WWIV writes them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// A file of tests/fixtures/wwiv/, the drop files WWIV 5.9 wrote for one
// telnet caller, as its bytes; empty when it cannot be read.
inline std::string WwivFixture(const std::string& name)
{
    std::string bytes;
    FILE* f = std::fopen((DRAV_SOURCE_DIR "/tests/fixtures/wwiv/" + name).c_str(), "rb");
    if (!f)
        return bytes;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, n);
    std::fclose(f);
    return bytes;
}

struct DoorSysCaller {
    std::string Port = "COM1:";
    std::string Speed = "38400";
    std::string RealName = "MARY SMITH";
    std::string Alias = "mary";
    // Seconds and Minutes go out as two separate lines and nothing ties them together, so a test
    // that changes one must change the other to keep them in step: 1800 / 60 = 30.
    std::string Seconds = "1800";
    std::string Minutes = "30";
    std::string Graphics = "GR";
    int Lines = 52;  // 31 for the original form
};

inline std::string DoorSysText(const DoorSysCaller& c, const std::string& lineEnd = "\r\n")
{
    std::vector<std::string> lines = {
        c.Port, c.Speed, "8", "1", c.Speed, "Y", "N", "N", "N", c.RealName,
        "Springfield, IL", "", c.RealName, "X", "10", "1", "Never.", c.Seconds, c.Minutes,
        c.Graphics, "25", "N", "1,2,3", "0", "12/31/99", "5", "Y", "0", "0", "0", "0",
        "00/00/00", "/bbs/data", "/bbs/gfiles", "Sam Sysop", c.Alias, "00:01", "Y", "N", "N",
        "7", "0", "Never.", "04:04", "00:01", "99", "0", "0", "0", "", "0", "0"};
    // The list holds 52 entries; 31 cuts it before Alias, leaving RealName as the only name, while
    // more than 52 would add empty lines.
    lines.resize(static_cast<size_t>(c.Lines));
    std::string text;
    for (const auto& line : lines)
        text += line + lineEnd;
    return text;
}

struct ChainCaller {
    std::string Handle = "MARY";
    std::string RealName = "Mary Smith";
    std::string Ansi = "1";
    std::string Remote = "1";
    // Text, not a number, so the padding and decimals reach the file unchanged.
    std::string Seconds = "    1800.00";
    std::string Speed = "38400";
};

inline std::string ChainText(const ChainCaller& c, const std::string& lineEnd = "\n")
{
    const std::vector<std::string> lines = {
        "5", c.Handle, c.RealName, "", "0", "N", "    100.00", "Never.", "80", "25", "10", "0",
        "0", c.Ansi, c.Remote, c.Seconds, "/bbs/gfiles", "/bbs/data", "inst-001.log", c.Speed,
        "1", "Test BBS", "Sam Sysop", "14658", "0"};
    std::string text;
    for (const auto& line : lines)
        text += line + lineEnd;
    return text;
}
