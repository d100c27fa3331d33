// A terminal description built into the program, for a terminal whose own
// description cannot be had (TERM not set, or naming a type this machine does
// not know): a plain ANSI terminal, VT100 cursor codes and the eight colours
// of ECMA-48, which every terminal a SysOp is likely to sit at understands.
#pragma once

#include <string>

// The name the description answers to.
inline constexpr const char* PlainTerminalName = "dravgate-plain";

// The description in the library's compiled form, written as "hex:" and the
// bytes, as the TERMINFO variable may give it.
std::string PlainTerminalDescription();
