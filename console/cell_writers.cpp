#include "console/cell_writers.h"

#include <algorithm>

namespace console {
namespace {

struct ScreenCell {
  int x = 0, y = 0;  // screen column and row, 8-bit
  bool inside = false;
};

// Window position to screen position, in 8 bits as the callers' arguments are; only
// the right and bottom edges of the window are tested.
ScreenCell ToScreen(const Console& console, int x, int y) {
  ScreenCell cell;
  cell.x = static_cast<std::uint8_t>(x + console.WindowLeft() - 1);
  cell.y = static_cast<std::uint8_t>(y + console.WindowTop() - 1);
  cell.inside = cell.x <= console.WindowRight() && cell.y <= console.WindowBottom();
  return cell;
}

// Byte offset of the cell in the B800h segment, 16-bit. A position left of or above the
// screen (column or row 0) lands outside the 32 KB of text memory, where a store has no
// effect, so such cells are dropped rather than written outside the buffer.
std::uint8_t* CellAt(Console& console, int x, int y, int index) {
  const auto offset = static_cast<std::uint16_t>((y - 1) * 160 + (x - 1) * 2 + index * 2);
  if (offset >= pc::kVideoBytes) return nullptr;
  return console.Machine().Video() + offset;
}

}  // namespace

void WriteAt(Console& console, int x, int y, std::string_view text) {
  if (text.empty()) return;
  const ScreenCell at = ToScreen(console, x, y);
  if (!at.inside) return;
  const std::size_t room = static_cast<std::size_t>(kScreenColumns + 1 - at.x);
  const std::size_t stored = std::min({text.size(), room, std::size_t{255}});
  for (std::size_t i = 0; i < stored; ++i) {
    if (std::uint8_t* cell = CellAt(console, at.x, at.y, static_cast<int>(i))) {
      cell[0] = static_cast<std::uint8_t>(text[i]);
      cell[1] = console.TextAttribute;
    }
  }
}

void PaintAttributes(Console& console, int x, int y, int count, std::uint8_t attribute) {
  if (count <= 0) return;
  const ScreenCell at = ToScreen(console, x, y);
  if (!at.inside) return;
  for (int i = 0; i < count; ++i) {
    if (std::uint8_t* cell = CellAt(console, at.x, at.y, i)) cell[1] = attribute;
  }
}

}  // namespace console
