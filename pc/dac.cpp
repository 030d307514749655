#include "pc/dac.h"

namespace pc {

Rgb Dac::DefaultEntry(std::uint8_t index) {
  if (index >= 64) return {};
  // EGA colour bits: r g b for 2/3 intensity, R G B for 1/3 intensity.
  auto level = [index](int high_bit, int low_bit) {
    return static_cast<std::uint8_t>(((index >> high_bit) & 1) * 42 + ((index >> low_bit) & 1) * 21);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

void Dac::Reset() {
  for (int i = 0; i < 256; ++i) entries_[static_cast<std::size_t>(i)] = DefaultEntry(static_cast<std::uint8_t>(i));
  read_index_ = write_index_ = 0;
  read_component_ = write_component_ = 0;
}

void Dac::SetReadIndex(std::uint8_t index) {
  read_index_ = index;
  read_component_ = 0;
}

void Dac::SetWriteIndex(std::uint8_t index) {
  write_index_ = index;
  write_component_ = 0;
}

void Dac::WriteData(std::uint8_t value) {
  pending_[write_component_] = value & 0x3F;
  if (++write_component_ == 3) {
    entries_[write_index_] = {pending_[0], pending_[1], pending_[2]};
    write_component_ = 0;
    ++write_index_;  // wraps from 255 to 0
  }
}

std::uint8_t Dac::ReadData() {
  const Rgb& e = entries_[read_index_];
  const std::uint8_t v = read_component_ == 0 ? e.r : read_component_ == 1 ? e.g : e.b;
  if (++read_component_ == 3) {
    read_component_ = 0;
    ++read_index_;
  }
  return v;
}

void Dac::SetEntry(std::uint8_t index, Rgb rgb) {
  entries_[index] = {static_cast<std::uint8_t>(rgb.r & 0x3F), static_cast<std::uint8_t>(rgb.g & 0x3F),
                     static_cast<std::uint8_t>(rgb.b & 0x3F)};
}

}  // namespace pc
