/*
 * Animates a title by rewriting it in place, waiting between steps, so callers are held until the
 * effect ends. The sweep reports whether it ran through, and the blinking variant flashes the line
 * only in that case.
 */
#include "appform/text_effects.h"

namespace appform {

bool SparkleSweep(console::Console& console, std::uint8_t column, std::uint8_t row, std::string_view text,
                  unsigned stepMs) {
  const std::size_t length = text.size();
  // Counts from 1 and marks the left cell of the highlight: a text of 5 characters gets steps 1 to
  // 3, and its last three characters stay lit.
  std::size_t i = 1;
  do {
    console.MoveCursor(column, row);
    console.SetTextColor(0);
    console.ConsoleWrite(text);
    console.MoveCursor(column + static_cast<int>(i) - 1, row);
    console.SetTextColor(7);
    console.ConsoleWrite(text.substr(i - 1, 1));
    // Can only be true in the first pass; adding to i avoids the unsigned wrap of length - 2.
    if (length < i + 2) return false;
    console.MoveCursor(column + static_cast<int>(i), row);
    console.SetTextColor(15);
    console.ConsoleWrite(text.substr(i, 1));
    console.MoveCursor(column + static_cast<int>(i) + 1, row);
    console.SetTextColor(7);
    console.ConsoleWrite(text.substr(i + 1, 1));
    console.WaitMs(stepMs);
    ++i;
  } while (i + 2 <= length);
  return true;
}

void SparkleWrite(console::Console& console, std::uint8_t column, std::uint8_t row, std::string_view text) {
  SparkleSweep(console, column, row, text, kSparkleStepMs);
}

void SparkleBlinkWrite(console::Console& console, std::uint8_t column, std::uint8_t row, std::string_view text) {
  if (SparkleSweep(console, column, row, text, kSparkleBlinkStepMs)) BlinkText(console, column, row, text, kBlinkMs);
}

void BlinkText(console::Console& console, std::uint8_t column, std::uint8_t row, std::string_view text,
               unsigned pauseMs) {
  // Ending on 7 leaves the line in that colour.
  for (const std::uint8_t colour : {7, 15, 7, 15, 7}) {
    console.MoveCursor(column, row);
    console.SetTextColor(colour);
    console.ConsoleWrite(text);
    console.WaitMs(pauseMs);
  }
}

}  // namespace appform
