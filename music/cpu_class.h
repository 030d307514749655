// The processor class the equalizer shows.
#pragma once
#include <array>
#include <string_view>

namespace music {

// Indexed 1 to 4 (index 0 unused).
inline constexpr std::array<std::string_view, 5> CpuNames = {"", "8086", "80286", "80386", "80486"};

// 1 8086/8088, 2 80286, 3 80386, 4 80486 and newer.
int DetectCpu();

}  // namespace music
