// The music kit's status block: the 40-byte copy a program reads with ReadKitStatus.
#pragma once
#include <array>
#include <cstdint>

namespace music {

inline constexpr int kChannels = 9;
inline constexpr std::uint8_t kNoLevel = 255;  // no note sounding on the channel

// Byte layout. The programs read the levels, the order position, the pattern and the
// row; the first bytes are the kit's own and are there for tests and tools.
struct KitStatus {
  static constexpr int kPlaying = 0;        // 1 while a song plays
  static constexpr int kFadeStep = 1;       // 0 = full volume .. 63 = faded out
  static constexpr int kSpeed = 2;          // ticks per row
  static constexpr int kTicks = 4;          // ticks played since the start, 32-bit LE
  static constexpr int kFirstLevel = 18;    // bytes 18-26: channels 1-9
  static constexpr int kOrderPosition = 36;
  static constexpr int kPattern = 37;
  static constexpr int kRow = 38;

  std::array<std::uint8_t, 40> bytes{};

  std::uint8_t Level(int channel) const { return bytes[kFirstLevel + channel - 1]; }  // 1..9
  std::uint8_t OrderPosition() const { return bytes[kOrderPosition]; }
  std::uint8_t Pattern() const { return bytes[kPattern]; }
  std::uint8_t Row() const { return bytes[kRow]; }
  bool Playing() const { return bytes[kPlaying] != 0; }
  std::uint8_t FadeStep() const { return bytes[kFadeStep]; }
  std::uint32_t Ticks() const {
    return bytes[kTicks] | bytes[kTicks + 1] << 8 | bytes[kTicks + 2] << 16 |
           static_cast<std::uint32_t>(bytes[kTicks + 3]) << 24;
  }
};
static_assert(sizeof(KitStatus) == 40);

}  // namespace music
