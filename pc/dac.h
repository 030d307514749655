// VGA DAC: 256 colour entries of three 6-bit components behind ports 3C7h (read
// index), 3C8h (write index) and 3C9h (data, auto-incrementing after blue).
#pragma once
#include <array>
#include <cstdint>

namespace pc {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

class Dac {
 public:
  Dac() { Reset(); }
  // The text-mode colours: entries 0-63 the EGA palette, the rest black.
  void Reset();

  void SetReadIndex(std::uint8_t index);
  void SetWriteIndex(std::uint8_t index);
  void WriteData(std::uint8_t value);  // low 6 bits kept
  std::uint8_t ReadData();
  std::uint8_t WriteIndex() const { return write_index_; }

  const Rgb& Entry(std::uint8_t index) const { return entries_[index]; }
  void SetEntry(std::uint8_t index, Rgb rgb);
  const std::array<Rgb, 256>& Entries() const { return entries_; }

  // 6-bit component to 8 bits, as a monitor sees it.
  static std::uint8_t To8Bit(std::uint8_t v) { return static_cast<std::uint8_t>((v & 0x3F) << 2 | (v & 0x3F) >> 4); }
  static Rgb DefaultEntry(std::uint8_t index);

 private:
  std::array<Rgb, 256> entries_{};
  std::uint8_t read_index_ = 0;
  std::uint8_t write_index_ = 0;
  std::uint8_t read_component_ = 0;
  std::uint8_t write_component_ = 0;
  std::array<std::uint8_t, 3> pending_{};
};

}  // namespace pc
