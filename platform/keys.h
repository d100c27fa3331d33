// Terminal keys as PC keys: what the terminal library hands over for one key
// press, turned into the one or two key values a PC keyboard gives.
#pragma once

#include <string>

// code: a character (isKeyCode false) or a terminal library key code
// (isKeyCode true). afterEsc: the key came right behind an Esc, which is how a
// terminal sends Alt with a key. The result is empty for a key the PC has no
// value for; an extended key is 0 followed by its scan code.
std::string PcKeyBytes(int code, bool isKeyCode, bool afterEsc);
