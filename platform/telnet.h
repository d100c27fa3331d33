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
//
// A subnegotiation whose IAC SE never comes must not swallow the caller's
// typing until the inactivity limit: what a client sends unasked (a window
// size, a terminal type) takes tens of bytes, so one that has run to
// MostSubBytes bytes after IAC SB is over, and what follows is data.
constexpr size_t MostSubBytes = 256;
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
    size_t subBytes_ = 0;  // of the subnegotiation so far
};
