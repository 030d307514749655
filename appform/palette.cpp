/*
 * Drives the VGA DAC through its index and data ports for brightness fades and a red flash. Each
 * fade step is computed from the stored base palette, not from the DAC's current contents, so
 * rounding never builds up, but SaveBasePalette has to run before the first fade. The flash takes
 * its own snapshot instead and ends by writing that back.
 */
#include "appform/palette.h"

#include "pc/ports.h"

namespace appform {

namespace {
using pc::port::kDacData, pc::port::kDacReadIndex, pc::port::kDacWriteIndex;

// The product is computed as int, so it cannot overflow, and the division rounds down: component
// 42 at level 31 gives 1302 / 63 = 20.
std::uint8_t Scale(std::uint8_t component, std::uint8_t level) {
  return static_cast<std::uint8_t>(component * level / 63);
}
}  // namespace

DacEntry GetDacEntry(pc::Machine& machine, std::uint8_t index) {
  // One index write serves all three reads, since the DAC steps through red, green and blue by
  // itself; the order of the reads matters.
  machine.Out8(kDacReadIndex, index);
  DacEntry entry;
  entry.red = machine.In8(kDacData);
  entry.green = machine.In8(kDacData);
  entry.blue = machine.In8(kDacData);
  return entry;
}

void SetDacEntry(pc::Machine& machine, std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  machine.Out8(kDacWriteIndex, index);
  machine.Out8(kDacData, red);
  machine.Out8(kDacData, green);
  machine.Out8(kDacData, blue);
}

void SaveBasePalette(pc::Machine& machine, BasePalette& base) {
  for (std::size_t i = 0; i < base.size(); ++i) base[i] = GetDacEntry(machine, static_cast<std::uint8_t>(i));
}

void SetBrightness(pc::Machine& machine, const BasePalette& base, std::uint8_t level) {
  for (std::size_t i = 0; i < base.size(); ++i) {
    const DacEntry& e = base[i];
    SetDacEntry(machine, static_cast<std::uint8_t>(i), Scale(e.red, level), Scale(e.green, level),
                Scale(e.blue, level));
  }
}

void FadeOut(pc::Machine& machine, const BasePalette& base, std::uint8_t delay) {
  // A signed int, because the loop ends only when level reaches -1.
  for (int level = 63; level >= 0; --level) {
    SetBrightness(machine, base, static_cast<std::uint8_t>(level));
    machine.WaitMs(delay);
  }
}

void FadeIn(pc::Machine& machine, const BasePalette& base, std::uint8_t delay) {
  for (int level = 0; level <= 63; ++level) {
    SetBrightness(machine, base, static_cast<std::uint8_t>(level));
    machine.WaitMs(delay);
  }
}

void ReadAllDac(pc::Machine& machine, DacTable& table) {
  machine.Out8(kDacReadIndex, 0);
  for (std::uint8_t& component : table) component = machine.In8(kDacData);
}

void FlashTowards(pc::Machine& machine, const DacTable& table, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                  std::uint16_t delay) {
  const std::int16_t target[3] = {red, green, blue};
  for (int n = 10; n >= 0; --n) {
    machine.WaitMs(10);
    machine.Out8(kDacWriteIndex, 0);
    for (std::size_t k = 0; k < table.size(); ++k) {
      const std::int16_t base = table[k];
      // Signed 16-bit arithmetic; the division truncates toward zero.
      const auto step = static_cast<std::int16_t>((target[k % 3] - base) * n);
      const auto value = static_cast<std::int16_t>(base + step / 63);
      machine.Out8(kDacData, static_cast<std::uint8_t>(value & 0xFF));
    }
    machine.WaitMs(delay);
  }
}

void RedFlash(pc::Machine& machine) {
  DacTable table{};
  ReadAllDac(machine, table);
  FlashTowards(machine, table, 255, 0, 0, 25);
}

}  // namespace appform
