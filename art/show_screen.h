// Showing a built-in ScreenImage: its first 25 rows (4 000 bytes of cells, after the
// three header words) copied to video memory from offset 0. The window and the cursor
// are left alone.
#pragma once
#include <algorithm>
#include <cstdint>
#include <span>

#include "art/screens.h"
#include "pc/machine.h"

namespace art {

inline constexpr std::size_t kShownScreenBytes = 25 * 160;

inline void ShowScreenImage(pc::Machine& machine, std::span<const std::uint8_t, kScreenImageBytes> image) {
  std::copy_n(image.data() + kScreenHeaderBytes, kShownScreenBytes, machine.Video());
}

}  // namespace art
