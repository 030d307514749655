// A small HSC module made in the test: instruments with a chosen carrier level, an order
// list and cells set one by one.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace music_test {

inline constexpr std::size_t kInstrumentBytes = 128 * 12;
inline constexpr std::size_t kOrderOffset = 1536;
inline constexpr std::size_t kPatternOffset = 1587;
inline constexpr std::size_t kPatternBytes = 64 * 9 * 2;

class TestSong {
 public:
  explicit TestSong(int patterns) : image_(kPatternOffset + kPatternBytes * static_cast<std::size_t>(patterns)) {
    for (int i = 0; i < 128; ++i) SetInstrument(i, 0);
    for (std::size_t i = 0; i < 51; ++i) image_[kOrderOffset + i] = 0xFF;
  }
  // A plain FM sound whose carrier sounds at total level carrier_level (0 = loudest).
  TestSong& SetInstrument(int number, std::uint8_t carrier_level) {
    std::uint8_t* ins = &image_[static_cast<std::size_t>(number) * 12];
    const std::uint8_t bytes[12] = {0x01, 0x01, carrier_level, 0x10, 0xF2, 0xF2, 0x24, 0x24, 0x00, 0, 0, 0};
    for (int i = 0; i < 12; ++i) ins[i] = bytes[i];
    return *this;
  }
  TestSong& SetOrders(std::initializer_list<std::uint8_t> orders) {
    std::size_t i = 0;
    for (std::uint8_t o : orders) image_[kOrderOffset + i++] = o;
    return *this;
  }
  // note 1..96 or 0x7F (key off); effect as the format has it (e.g. 0xF0 + speed - 1).
  TestSong& SetCell(int pattern, int row, int channel, std::uint8_t note, std::uint8_t effect = 0) {
    const std::size_t at = kPatternOffset + kPatternBytes * static_cast<std::size_t>(pattern) +
                           (static_cast<std::size_t>(row) * 9 + static_cast<std::size_t>(channel)) * 2;
    image_[at] = note;
    image_[at + 1] = effect;
    return *this;
  }
  const std::vector<std::uint8_t>& Image() const { return image_; }

 private:
  std::vector<std::uint8_t> image_;
};

}  // namespace music_test
