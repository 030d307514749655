// The scan codes the programs look at: the second byte `ReadKeyCode` gives for an
// extended key (after a 0).
#pragma once
#include <cstdint>

namespace console::scan {

inline constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63;
inline constexpr std::uint8_t kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67, kF10 = 68;
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77;
inline constexpr std::uint8_t kEnd = 79, kDown = 80, kPageDown = 81, kIns = 82, kDel = 83;

}  // namespace console::scan
