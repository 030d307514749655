// Text that carries its own colour changes: "|" and the two characters after it form a
// colour code that is read, never printed.
#pragma once
#include <optional>
#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace console {

// Reads the characters of one colour code as a whole number: optional leading blanks,
// an optional sign, then decimal digits or "$" and hexadecimal digits. Nothing else is a
// number. The value is the number's low 8 bits.
std::optional<std::uint8_t> ReadPipeNumber(std::string_view digits);

// Writes text through the console. Codes 0-15 set the foreground (and clear the blink
// bit), 16-22 the background 0-6; other codes select nothing. Leaves `TextAttribute` at
// the last colour selected.
void WritePipeText(Console& console, std::string_view text);

// `WritePipeText`, then a line end through the console.
void WritePipeLine(Console& console, std::string_view text);

}  // namespace console
