// Every built-in song loads in the HSC player from memory, plays a minute before it loops,
// and starts notes on at least six channels.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "music/songs/built_in_songs.h"
#include "tests/songs/song_harness.h"

namespace {

struct Played {
  long ticks_before_loop = 0;
  std::array<int, 9> starts{};
};

// Ticks until update() first reports the end or the jump back, within a bound.
Played PlayUntilLoop(const music::SongImage& song, long max_ticks) {
  songs_test::NoteWatcher chip;
  ChscPlayer player(&chip);
  songs_test::MemoryFileProvider files({song.data, song.size});
  Played played;
  if (!player.load("song.hsc", files)) return played;
  while (played.ticks_before_loop < max_ticks && player.update()) ++played.ticks_before_loop;
  played.starts = chip.starts;
  return played;
}

struct Entry {
  int number;  // 1..10 in the viewer, 0 for the form program's song
  const char* title;
};

const music::SongImage& SongOf(const Entry& e) { return e.number ? music::ViewerSong(e.number) : music::FormSong(); }

class BuiltInSong : public testing::TestWithParam<Entry> {};

TEST_P(BuiltInSong, HasItsTitle) { EXPECT_STREQ(SongOf(GetParam()).name, GetParam().title); }

TEST_P(BuiltInSong, PlaysAMinuteOnSixChannelsBeforeItLoops) {
  constexpr long kMinute = static_cast<long>(60 * 18.2);
  const music::SongImage& song = SongOf(GetParam());
  Played played = PlayUntilLoop(song, 20 * kMinute);
  ASSERT_GT(played.ticks_before_loop, 0) << "the player did not load " << song.name;
  EXPECT_GE(played.ticks_before_loop, kMinute);
  EXPECT_LT(played.ticks_before_loop, 20 * kMinute) << "never loops";
  int channels = 0;
  for (int n : played.starts) channels += n > 0 ? 1 : 0;
  EXPECT_GE(channels, 6);
  std::printf("%-12s %5.1f s to the loop, %d channels with notes\n", song.name,
              static_cast<double>(played.ticks_before_loop) / 18.2, channels);
}

// The files the build leaves for other players: an independent player must know them as HSC.
TEST_P(BuiltInSong, BuiltFileIsRecognisedByAnIndependentPlayer) {
  if (!std::filesystem::exists("/usr/bin/adplay")) GTEST_SKIP() << "adplay is not installed";
  static const char* const kFiles[] = {"come_aboard", "zorbu",   "melk_tav", "quorvi", "kt_drazo", "glimmra_ii",
                                       "tolvend",     "skorvale", "brisko",  "drumvok", "yelmanto"};
  std::filesystem::path file = std::filesystem::path(VORLA_BINARY_DIR) / "songs" /
                               (std::string(kFiles[GetParam().number]) + ".hsc");
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  std::filesystem::path wav = std::filesystem::temp_directory_path() /
                              ("songs_test_" + std::to_string(GetParam().number) + ".wav");
  // The player names the module type on standard error; that is all this reads.
  std::string command = "/usr/bin/adplay -e woody -o -O disk -d '" + wav.string() + "' '" + file.string() +
                        "' 2>&1 >/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe.get())) output += buffer;
  std::filesystem::remove(wav);
  EXPECT_NE(output.find("HSC"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Songs, BuiltInSong,
                         testing::Values(Entry{1, "Zorbu!"}, Entry{2, "Melk/Tav"}, Entry{3, "Quorvi"},
                                         Entry{4, "KT Drazo"}, Entry{5, "Glimmra II"}, Entry{6, "Tolvend!"},
                                         Entry{7, "Skorvale"}, Entry{8, "Brisko"}, Entry{9, "Drumvok!"},
                                         Entry{10, "Yelmanto"}, Entry{0, "Come Aboard"}),
                         [](const testing::TestParamInfo<Entry>& info) {
                           return info.param.number ? "Viewer" + std::to_string(info.param.number) : std::string("Form");
                         });

}  // namespace
