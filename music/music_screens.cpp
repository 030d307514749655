#include "music/music_screens.h"

#include <array>
#include <string>

namespace music {
namespace {
// Placeholder until the screen compiler builds the images from art/.
struct BlankImage {
  std::array<std::uint8_t, 6 + 16000> bytes{};
  BlankImage() {
    bytes[0] = 80;
    bytes[2] = 100;
    bytes[4] = 16000 & 0xFF;
    bytes[5] = 16000 >> 8;
    for (std::size_t i = 6; i < bytes.size(); i += 2) {
      bytes[i] = ' ';
      bytes[i + 1] = 7;
    }
  }
};
}  // namespace

std::span<const std::uint8_t> EqualizerImage() {
  static const BlankImage image;
  return image.bytes;
}

std::string_view MusicOffBlock(int line) {
  static const std::string blanks(76, ' ');
  return std::string_view(blanks).substr(0, line <= 8 ? 76 : 65);
}

}  // namespace music
