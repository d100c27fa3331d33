#include "platform/telnet.h"

namespace {

constexpr uint8_t Se = 240;
constexpr uint8_t Sb = 250;
constexpr uint8_t Will = 251;
constexpr uint8_t Dont = 254;
constexpr uint8_t Cr = 13;
constexpr uint8_t Lf = 10;

}  // namespace

void TelnetDecoder::Command(uint8_t b, std::string& out)
{
    if (b == TelnetIac) {
        out += static_cast<char>(b);
        afterCr_ = false;
        state_ = State::Data;
    } else if (b >= Will && b <= Dont) {
        state_ = State::Option;
    } else if (b == Sb) {
        state_ = State::Sub;
        subBytes_ = 0;
    } else {
        // NOP, AYT, GA and the rest carry nothing for the door; a byte below
        // the commands is dropped with its IAC as well.
        state_ = State::Data;
    }
}

void TelnetDecoder::Decode(const char* bytes, size_t count, std::string& out)
{
    for (size_t i = 0; i < count; ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (state_ == State::Sub || state_ == State::SubCommand) {
            if (state_ == State::Sub && subBytes_ >= MostSubBytes)
                state_ = State::Data;  // its end was lost: this is the caller's
            else
                ++subBytes_;
        }
        switch (state_) {
        case State::Data:
            if (b == TelnetIac) {
                state_ = State::Command;
            } else if (afterCr_ && (b == 0 || b == Lf)) {
                // Enter arrives as CR NUL or CR LF: one key.
                afterCr_ = false;
            } else {
                out += static_cast<char>(b);
                afterCr_ = b == Cr;
            }
            break;
        case State::Command:
            Command(b, out);
            break;
        case State::Option:
            state_ = State::Data;
            break;
        case State::Sub:
            if (b == TelnetIac)
                state_ = State::SubCommand;
            break;
        case State::SubCommand:
            if (b == TelnetIac) {
                state_ = State::Sub;  // a 255 inside the subnegotiation
            } else if (b == Se) {
                state_ = State::Data;
            } else {
                // A client that never sends SE must not swallow what the
                // caller types after it: the subnegotiation ends here and
                // this is the next command.
                Command(b, out);
            }
            break;
        }
    }
}
