// The picture a VGA monitor shows for the machine's state at one frame: video memory read
// from the CRTC start address and preset row scan, through the character generator,
// the attribute controller and the DAC, with attribute blink and the cursor. The window
// presents it; the headless dumps save it as PNG.
#pragma once
#include <cstdint>
#include <vector>

#include "frontend/font.h"
#include "pc/machine.h"

namespace frontend {

inline constexpr int kScreenLines = 400;

// Pixels row by row, each 0x00RRGGBB.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  bool operator==(const Image&) const = default;
};

// The blink counters of the VGA, from the frame count: attribute blink toggles every
// 16 frames, the cursor every 8. Both start visible.
inline bool AttributeBlinkVisible(std::uint64_t frame) { return (frame & 16) == 0; }
inline bool CursorBlinkVisible(std::uint64_t frame) { return (frame & 8) == 0; }

class Composer {
 public:
  // dots: 9 (720x400) or 8 (640x400). The font must outlive the composer.
  Composer(const Font& font, int dots);
  int Width() const { return dots_ * 80; }
  int Dots() const { return dots_; }

  // The frame the machine shows now (blink phases from its frame count).
  void Compose(const pc::Machine& machine, Image& image) const;
  // Everything Compose reads, in a few kilobytes: equal inputs give an equal picture, so
  // a display can skip frames in which nothing changed.
  void Inputs(const pc::Machine& machine, std::vector<std::uint8_t>& inputs) const;

 private:
  const Font& font_;
  int dots_;
};

}  // namespace frontend
