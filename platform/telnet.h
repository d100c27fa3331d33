// Telnet on a TCP line the door holds itself. The BBS set the options up
// before the door started, so nothing is negotiated here: the client's
// commands are taken out of what it sends, and a data byte 255 the door
// sends is doubled so that it is not read as a command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint8_t TelnetIac = 255;

// What the caller typed, out of the bytes a telnet client sends: IAC
// commands (two bytes, or three with WILL, WONT, DO and DONT and their
// option, or SB ... IAC SE) are dropped, IAC IAC is one 255, and the NUL or
// LF a client sends after CR is dropped. A sequence split between two reads
// is carried over to the next.
class TelnetDecoder {
public:
    // Appends the caller's bytes among count bytes to out.
    void Decode(const char* bytes, size_t count, std::string& out);

private:
    // The byte after an IAC.
    void Command(uint8_t b, std::string& out);

    enum class State : uint8_t { Data, Command, Option, Sub, SubCommand };
    State state_ = State::Data;
    bool afterCr_ = false;
};
