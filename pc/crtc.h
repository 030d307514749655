// CRT controller: the registers behind the index/data port pair 3D4h/3D5h.
#pragma once
#include <array>
#include <cstdint>

namespace pc {

class Crtc {
 public:
  static constexpr std::uint8_t kPresetRowScan = 0x08;
  static constexpr std::uint8_t kCursorStart = 0x0A;
  static constexpr std::uint8_t kCursorEnd = 0x0B;
  static constexpr std::uint8_t kStartHigh = 0x0C;
  static constexpr std::uint8_t kStartLow = 0x0D;
  static constexpr std::uint8_t kCursorHigh = 0x0E;
  static constexpr std::uint8_t kCursorLow = 0x0F;
  static constexpr std::size_t kRegisterCount = 0x19;

  Crtc() { Reset(); }
  // Register values of 80x25 colour text mode.
  void Reset();

  void WriteIndex(std::uint8_t index) { index_ = index; }
  std::uint8_t Index() const { return index_; }
  void WriteData(std::uint8_t value);
  std::uint8_t ReadData() const { return index_ < kRegisterCount ? regs_[index_] : 0xFF; }

  std::uint8_t Register(std::uint8_t index) const { return index < kRegisterCount ? regs_[index] : 0; }
  void SetRegister(std::uint8_t index, std::uint8_t value);

  // Start address in character cells (80 to a row).
  std::uint16_t StartAddress() const { return static_cast<std::uint16_t>(regs_[kStartHigh] << 8 | regs_[kStartLow]); }
  std::uint8_t PresetRowScan() const { return regs_[kPresetRowScan] & 0x1F; }
  std::uint8_t CursorStart() const { return regs_[kCursorStart]; }  // bit 5: cursor off
  std::uint8_t CursorEnd() const { return regs_[kCursorEnd]; }
  std::uint16_t CursorAddress() const { return static_cast<std::uint16_t>(regs_[kCursorHigh] << 8 | regs_[kCursorLow]); }

 private:
  std::uint8_t index_ = 0;
  std::array<std::uint8_t, kRegisterCount> regs_{};
};

}  // namespace pc
