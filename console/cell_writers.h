// Writers that put text and colour straight into video memory without moving the
// console cursor. Positions are relative to the console window; the cells are addressed
// on the 80-column screen, and only the window's right and bottom edges clip.
#pragma once
#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace console {

// Stores text (at most 255 characters) in `TextAttribute` from window position (x, y),
// cut at the screen's right edge. Nothing wraps or scrolls.
void WriteAt(Console& console, int x, int y, std::string_view text);

// Sets the attribute byte of count cells (0 to 80) from window position (x, y); a run
// past column 80 goes on at the start of the next screen row. Characters stay.
void PaintAttributes(Console& console, int x, int y, int count, std::uint8_t attribute);

}  // namespace console
