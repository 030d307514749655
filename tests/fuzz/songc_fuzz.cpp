// libs: vorla_songc vorla_music
// seeds: music/songs/*.song
// dict: songc.dict
//
// Any bytes as a song source. The compiler either refuses it with a mistake located on
// one of its lines, or makes an image that the player loads and plays.
#include <adplug/silentopl.h>

#include <algorithm>
#include <string_view>

#include "music/hsc_song.h"
#include "tests/fuzz/fuzz_check.h"
#include "tools/songc/hsc_image.h"
#include "tools/songc/song_parser.h"

namespace {

constexpr int kTicksPlayed = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const int lines = static_cast<int>(std::count(source.begin(), source.end(), '\n')) + 1;
  std::vector<std::uint8_t> image;
  try {
    const songc::Song song = songc::ParseSong(source);
    image = songc::EncodeSong(song);
    songc::MeasureSong(song);
  } catch (const songc::SongError& error) {
    FUZZ_CHECK(error.pos().line >= 1 && error.pos().line <= lines);
    FUZZ_CHECK(error.pos().col >= 1);
    FUZZ_CHECK(*error.what() != '\0');
    return 0;
  }
  FUZZ_CHECK(!songc::CheckImage(image));
  CSilentopl opl;
  music::HscSong player(&opl);
  FUZZ_CHECK(player.Load(image));
  for (int tick = 0; tick < kTicksPlayed; ++tick) player.Tick();
  return 0;
}
