// The one table of keys: names and characters to BIOS (character, scan code) pairs.
// The terminal decoder, the window's key mapping and the key script all use it.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/keyboard.h"

namespace frontend {

enum class Key {
  Enter, Esc, Tab, Bksp, Space, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10,
};

pc::KeyPair BiosKey(Key key);
// A typed character (CP437 code) with the scan code of its key on a US keyboard;
// codes 1-26 are Ctrl+letter, 8 Backspace, 9 Tab, 13 Enter, 27 Esc.
pc::KeyPair CharKey(std::uint8_t ch);
// Alt with a letter or digit: character 0 and that key's scan code (Alt-1..Alt-0: 78h-81h).
std::optional<pc::KeyPair> AltKey(char letter_or_digit);
// Ctrl with a letter: the control character and the letter's scan code.
std::optional<pc::KeyPair> CtrlKey(char letter);
// A key by its script name: Enter, Esc, Tab, Bksp, Space, Up, Down, Left, Right, Home,
// End, PgUp, PgDn, Ins, Del, F1-F10, Alt-A..Alt-Z, Alt-0..Alt-9, Ctrl-A..Ctrl-Z.
std::optional<pc::KeyPair> NamedKey(std::string_view name);

}  // namespace frontend
