// VGA attribute controller: 16 palette registers and the mode control register
// behind port 3C0h, whose index/data flip-flop is reset by reading 3DAh.
#pragma once
#include <array>
#include <cstdint>

namespace pc {

class AttributeController {
 public:
  static constexpr std::uint8_t kModeControl = 0x10;
  static constexpr std::uint8_t kOverscan = 0x11;
  static constexpr std::uint8_t kPlaneEnable = 0x12;
  static constexpr std::uint8_t kPanning = 0x13;
  static constexpr std::uint8_t kColourSelect = 0x14;
  static constexpr std::uint8_t kBlinkBit = 0x08;         // mode control bit 3
  static constexpr std::uint8_t kLineGraphicsBit = 0x04;  // mode control bit 2

  AttributeController() { Reset(); }
  void Reset();

  // Port 3C0h: the first write after a reset of the flip-flop is the index, the next the data.
  void Write(std::uint8_t value);
  std::uint8_t ReadData() const;
  void ResetFlipFlop() { expect_index_ = true; }

  std::uint8_t Register(std::uint8_t index) const { return index < regs_.size() ? regs_[index] : 0; }
  void SetRegister(std::uint8_t index, std::uint8_t value);

  std::uint8_t Palette(std::uint8_t colour) const { return regs_[colour & 0x0F]; }
  bool BlinkEnabled() const { return (regs_[kModeControl] & kBlinkBit) != 0; }
  bool LineGraphics() const { return (regs_[kModeControl] & kLineGraphicsBit) != 0; }
  // DAC index that a 4-bit text colour selects.
  std::uint8_t DacIndex(std::uint8_t colour) const;

 private:
  std::array<std::uint8_t, 0x15> regs_{};
  std::uint8_t index_ = 0;
  bool expect_index_ = true;
};

}  // namespace pc
