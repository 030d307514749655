#include "pc/attribute_controller.h"

namespace pc {

void AttributeController::Reset() {
  static constexpr std::array<std::uint8_t, 0x15> kMode3 = {
      0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
      0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00};
  regs_ = kMode3;
  index_ = 0;
  expect_index_ = true;
}

void AttributeController::Write(std::uint8_t value) {
  if (expect_index_) {
    index_ = value & 0x1F;
  } else {
    SetRegister(index_, value);
  }
  expect_index_ = !expect_index_;
}

std::uint8_t AttributeController::ReadData() const { return Register(index_); }

void AttributeController::SetRegister(std::uint8_t index, std::uint8_t value) {
  if (index >= regs_.size()) return;
  regs_[index] = index < 0x10 ? static_cast<std::uint8_t>(value & 0x3F) : value;
}

std::uint8_t AttributeController::DacIndex(std::uint8_t colour) const {
  const std::uint8_t mode = regs_[kModeControl];
  const std::uint8_t select = regs_[kColourSelect];
  std::uint8_t p = Palette(colour);
  if (mode & 0x80) {
    // P5-P4 come from the colour select register instead of the palette.
    p = static_cast<std::uint8_t>((p & 0x0F) | ((select & 0x03) << 4));
  }
  return static_cast<std::uint8_t>(p | ((select & 0x0C) << 4));
}

}  // namespace pc
