// Code page 437: the PC's character set, between video memory / DOS names and Unicode.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// The glyph a byte shows as on the screen. Every byte, 0-31 and 127 included, maps to a
// printable character (0 and 255 to a space), so no byte can act as a terminal control.
char32_t Cp437ToUnicode(std::uint8_t byte);
// The byte that shows the given character, if code page 437 has one.
std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);

// UTF-8 helpers for the edges of the program (terminal, host names, dumps).
void AppendUtf8(std::string& out, char32_t ch);
std::string Cp437ToUtf8(std::string_view bytes);
// Decodes one UTF-8 sequence from the front of text; returns the length used (0 when
// text is empty, 1 with U+FFFD for a malformed byte).
std::size_t DecodeUtf8(std::string_view text, char32_t& ch);

}  // namespace pc
