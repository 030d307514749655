// Hardware smooth scrolling of the picture surface, and the motion of the interactive
// scroll: momentum from the keys, a slow decay and a bounce at both ends.
#pragma once
#include <cstdint>

#include "pc/machine.h"

namespace viewer {

// Scan lines to a text row in 80x25 text mode.
inline constexpr int kScanLinesPerRow = 16;

// Shows the surface from scan line `position`: start address before the retrace begins,
// preset row scan once it has begun; returns when it ends. One call, one frame.
void ScrollTo(pc::Machine& machine, std::uint16_t position);

// The interactive scroll between frames. A key is given as the last key's byte (kept
// from frame to frame) and the scan code read this frame (0 when none).
struct ScrollMotion {
  std::int32_t ScrollPosition = 0;
  std::int8_t Velocity = 0;
  int DecayCounter = 0;
  std::int32_t Bottom = 0;            // (VirtualHeight - 25) * 16
  std::uint16_t VirtualHeight = 0;

  // Steps 3 to 7 of one frame: the keys, the move, the decay, the bounces.
  void Frame(std::uint8_t last_key, std::uint8_t scan_code);
};

}  // namespace viewer
