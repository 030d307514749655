#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "frontend/launcher.h"
#include "music/music_kit.h"
#include "pc/runtime_stop.h"
#include "tests/music/test_song.h"

namespace music {
namespace {

// A program as the two deliverables are built: the kit's start-up, the kit owned by the
// program's body, a song, then an end by the run-time error stop. The WAV file shows
// the kit ran on the headless machine's time and was closed properly on the way out.
TEST(KitInAProgram, RunsHeadlessIntoAWavFileAndEndsCleanlyOnAnErrorStop) {
  const std::string wav =
      (std::filesystem::path(testing::TempDir()) / ("kit_" + std::to_string(::getpid()) + ".wav")).string();
  const std::string audio = "--audio=wav:" + wav;
  std::vector<std::string> arguments = {"prog", "--display=headless", audio, "/#"};
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());

  music_test::TestSong song(1);
  song.SetOrders({0, 0xFF}).SetCell(0, 0, 0, 49, 0xF1);
  bool hooked_inside = false;
  std::ostringstream banner;
  const int code = frontend::RunProgram(
      static_cast<int>(argv.size()), argv.data(), {"prog", "1.0", "a test", ""},
      [&](frontend::ProgramContext& context) -> int {
        KitStartUp(context.args, banner);
        MusicKit kit(context.machine, AudioSetupFromOption(context.options.audio));
        kit.StartSong(song.Image());
        context.machine.WaitMs(1000);
        hooked_inside = context.machine.TickHooked();
        pc::RuntimeError(5, "0000:0010");
      });
  EXPECT_EQ(code, 5);
  EXPECT_TRUE(hooked_inside);
  EXPECT_EQ(banner.str(), "- " + std::string(KitBanner()) + "\n");
  ASSERT_TRUE(std::filesystem::exists(wav));
  EXPECT_NEAR(static_cast<double>(std::filesystem::file_size(wav) - 44) / 4, 44100, 50);
  std::filesystem::remove(wav);
}

}  // namespace
}  // namespace music
