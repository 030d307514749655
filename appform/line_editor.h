// The form's one-line field editor: it draws straight into the field's cells (characters
// only, the screen's colours stay), filters typed keys through a CharSet, inserts or
// overwrites, can mask the text, and reports the key that ended the edit.
#pragma once
#include <cstdint>
#include <string_view>

#include "appform/char_set.h"
#include "console/console.h"
#include "console/pstring.h"

namespace appform {

using Answer = console::PString<255>;

// Key codes the editor reports as the end key.
inline constexpr std::uint8_t kEndEscape = 27, kEndTab = 9, kEndEnter = 13;

// Stores the characters of text into the cells from screen (column, row) on; the
// attributes, the cursor and the window are left alone.
void WriteCharsAt(console::Console& console, int column, int row, std::string_view text);

// The first character of text (a blank for an empty text) count times, at least once.
Answer RepeatChar(std::string_view text, std::uint8_t count);

// Edits one field of maximumLength cells from screen (column, row); the window must be
// the whole screen. fill's first character shows in empty cells (empty: a blank); mask's
// first character, when given, shows instead of every typed one. cursor is 0-based, -1
// for just after the text. Returns the text as it stands when a key ends the edit.
Answer LineEditor(console::Console& console, std::uint8_t column, std::uint8_t row, std::string_view initial,
                  std::string_view fill, std::string_view mask, std::int16_t maximumLength, std::int16_t cursor,
                  const CharSet& allowed, std::uint8_t insertMode, std::uint8_t& endKey);

// Redraws a finished field: width blanks, then text, bright white on black.
void ShowFieldValue(console::Console& console, std::uint8_t column, std::uint8_t row, std::int16_t width,
                    std::string_view text);

}  // namespace appform
