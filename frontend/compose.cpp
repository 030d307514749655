#include "frontend/compose.h"

#include <algorithm>

#include "frontend/screen.h"

namespace frontend {
namespace {

std::uint32_t Pack(pc::Rgb rgb) {
  return static_cast<std::uint32_t>(rgb.r) << 16 | static_cast<std::uint32_t>(rgb.g) << 8 | rgb.b;
}

// What one displayed cell needs for each of its scan lines.
struct CellPaint {
  const std::uint16_t* lines;
  std::uint32_t fg, bg;
  bool extend;  // the 9th column repeats the 8th (line graphics)
};

constexpr std::uint16_t kFullLine = 0x1FF;

template <int kDots>
void PaintLine(const CellPaint* cells, int line, int cursor_column, std::uint32_t* out) {
  for (int column = 0; column < 80; ++column, out += kDots) {
    const CellPaint& c = cells[column];
    std::uint16_t bits = c.lines[line];
    if (c.extend) bits |= (bits >> 1) & 1;
    if (column == cursor_column) bits = kFullLine;
    for (int x = 0; x < kDots; ++x) out[x] = (bits >> (8 - x)) & 1 ? c.fg : c.bg;
  }
}

}  // namespace

Composer::Composer(const Font& font, int dots) : font_(font), dots_(dots == 8 ? 8 : 9) {}

void Composer::Compose(const pc::Machine& machine, Image& image) const {
  image.width = Width();
  image.height = kScreenLines;
  image.pixels.resize(static_cast<std::size_t>(image.width) * kScreenLines);

  std::uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = Pack(machine.ColourRgb(static_cast<std::uint8_t>(i)));

  const pc::Crtc& crtc = machine.GetCrtc();
  const int preset = crtc.PresetRowScan();
  const bool blink = machine.BlinkEnabled();
  const bool blink_visible = AttributeBlinkVisible(machine.FrameCount());
  const bool line_graphics = machine.GetAttributeController().LineGraphics();
  const int rows = (kScreenLines + preset + kGlyphLines - 1) / kGlyphLines;

  // The cursor: its cell on the display and its scan lines (bit 5 of the start turns it off).
  int cursor_row = -1, cursor_column = -1, cursor_first = 0, cursor_last = -1;
  const int cursor_offset = static_cast<int>(crtc.CursorAddress()) - static_cast<int>(crtc.StartAddress());
  if ((crtc.CursorStart() & 0x20) == 0 && CursorBlinkVisible(machine.FrameCount()) && cursor_offset >= 0 &&
      cursor_offset < rows * 80) {
    cursor_first = crtc.CursorStart() & 0x1F;
    cursor_last = std::min(crtc.CursorEnd() & 0x1F, kGlyphLines - 1);
    cursor_row = cursor_offset / 80;
    cursor_column = cursor_offset % 80;
  }

  static const std::uint16_t kBlank[kGlyphLines] = {};
  CellPaint cells[80];
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < 80; ++column) {
      const CellView cell = VisibleCell(machine, row, column);
      CellPaint& paint = cells[column];
      const int fg = cell.attr & 0x0F;
      const int bg = blink ? (cell.attr >> 4) & 0x07 : cell.attr >> 4;
      const bool hidden = blink && (cell.attr & 0x80) && !blink_visible;
      paint.lines = hidden ? kBlank : font_.lines[cell.ch].data();
      paint.fg = colours[fg];
      paint.bg = colours[bg];
      paint.extend = line_graphics && cell.ch >= 0xC0 && cell.ch <= 0xDF && !font_.own_ninth[cell.ch];
    }
    for (int line = 0; line < kGlyphLines; ++line) {
      const int y = row * kGlyphLines + line - preset;
      if (y < 0) continue;
      if (y >= kScreenLines) break;
      const bool cursor_here = row == cursor_row && line >= cursor_first && line <= cursor_last;
      std::uint32_t* out = image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
      if (dots_ == 9) {
        PaintLine<9>(cells, line, cursor_here ? cursor_column : -1, out);
      } else {
        PaintLine<8>(cells, line, cursor_here ? cursor_column : -1, out);
      }
    }
  }
}

void Composer::Inputs(const pc::Machine& machine, std::vector<std::uint8_t>& inputs) const {
  inputs.clear();
  const pc::Crtc& crtc = machine.GetCrtc();
  const int rows = (kScreenLines + crtc.PresetRowScan() + kGlyphLines - 1) / kGlyphLines;
  for (std::uint8_t r : {pc::Crtc::kPresetRowScan, pc::Crtc::kCursorStart, pc::Crtc::kCursorEnd, pc::Crtc::kStartHigh,
                         pc::Crtc::kStartLow, pc::Crtc::kCursorHigh, pc::Crtc::kCursorLow}) {
    inputs.push_back(crtc.Register(r));
  }
  inputs.push_back(static_cast<std::uint8_t>(machine.BlinkEnabled() << 2 |
                                             machine.GetAttributeController().LineGraphics() << 1));
  for (int i = 0; i < 16; ++i) {
    const pc::Rgb rgb = machine.ColourRgb(static_cast<std::uint8_t>(i));
    inputs.insert(inputs.end(), {rgb.r, rgb.g, rgb.b});
  }
  const std::size_t first = crtc.StartAddress();
  const std::size_t cells = pc::kVideoBytes / 2;
  const std::size_t end = std::min(cells, first + static_cast<std::size_t>(rows) * 80);
  bool any_blinking = false;
  if (first < end) {
    inputs.insert(inputs.end(), machine.Video() + first * 2, machine.Video() + end * 2);
    for (std::size_t cell = first; cell < end; ++cell) any_blinking |= (machine.Video()[cell * 2 + 1] & 0x80) != 0;
  }
  // The blink phases matter only while something can blink.
  const bool attribute_phase = machine.BlinkEnabled() && any_blinking && AttributeBlinkVisible(machine.FrameCount());
  const bool cursor_phase = (crtc.CursorStart() & 0x20) == 0 && CursorBlinkVisible(machine.FrameCount());
  inputs.push_back(static_cast<std::uint8_t>(attribute_phase << 1 | cursor_phase));
}

}  // namespace frontend
