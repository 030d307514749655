// Title writers: the text in colour 0 with a three-character highlight (7, 15, 7)
// sweeping across it; the blinking one then flashes the whole line.
#pragma once
#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace appform {

inline constexpr unsigned kSparkleStepMs = 75, kSparkleBlinkStepMs = 90, kBlinkMs = 100;

// Returns true when the sweep ran to its end (texts of three characters or more).
bool SparkleSweep(console::Console& console, std::uint8_t column, std::uint8_t row, std::string_view text,
                  unsigned stepMs);
void SparkleWrite(console::Console& console, std::uint8_t column, std::uint8_t row, std::string_view text);
void SparkleBlinkWrite(console::Console& console, std::uint8_t column, std::uint8_t row, std::string_view text);
// Five writings at (column, row) in colours 7, 15, 7, 15, 7, each followed by pauseMs.
void BlinkText(console::Console& console, std::uint8_t column, std::uint8_t row, std::string_view text,
               unsigned pauseMs);

}  // namespace appform
