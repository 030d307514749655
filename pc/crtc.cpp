#include "pc/crtc.h"

namespace pc {

void Crtc::Reset() {
  // The standard VGA mode 3 register set (720x400, 16-line cells, cursor on lines 13-14).
  static constexpr std::array<std::uint8_t, kRegisterCount> kMode3 = {
      0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
  regs_ = kMode3;
  index_ = 0;
}

void Crtc::WriteData(std::uint8_t value) { SetRegister(index_, value); }

void Crtc::SetRegister(std::uint8_t index, std::uint8_t value) {
  if (index < kRegisterCount) regs_[index] = value;
}

}  // namespace pc
