// Palette effects on the VGA DAC (ports 3C7h, 3C8h, 3C9h): fades of entries 0-63 that
// scale the palette saved at start-up, and a red flash over all 256 entries.
#pragma once
#include <array>
#include <cstdint>

#include "pc/machine.h"

namespace appform {

struct DacEntry {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const DacEntry&) const = default;
};

// DAC entries 0-63 as they were when the program started; the fades always scale it.
using BasePalette = std::array<DacEntry, 64>;
// All 256 entries, red, green, blue each, entry 0 first.
using DacTable = std::array<std::uint8_t, 768>;

DacEntry GetDacEntry(pc::Machine& machine, std::uint8_t index);
void SetDacEntry(pc::Machine& machine, std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

void SaveBasePalette(pc::Machine& machine, BasePalette& base);
// Entries 0-63 at level/63 of the base palette (0 black, 63 the base itself).
void SetBrightness(pc::Machine& machine, const BasePalette& base, std::uint8_t level);
// 64 steps, delay ms each: 63 down to 0, or 0 up to 63.
void FadeOut(pc::Machine& machine, const BasePalette& base, std::uint8_t delay);
void FadeIn(pc::Machine& machine, const BasePalette& base, std::uint8_t delay);

void ReadAllDac(pc::Machine& machine, DacTable& table);
// Eleven tint steps, n = 10 down to 0: every component base + (target - base) * n / 63
// (signed 16-bit, low byte written as it comes); the last step writes the table back.
void FlashTowards(pc::Machine& machine, const DacTable& table, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                  std::uint16_t delay);
void RedFlash(pc::Machine& machine);

}  // namespace appform
