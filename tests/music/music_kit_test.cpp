#include "music/music_kit.h"

#include <gtest/gtest.h>

#include <sstream>

#include "pc/runtime_stop.h"
#include "tests/music/test_song.h"

namespace music {
namespace {

using music_test::TestSong;

class MusicKitTest : public ::testing::Test {
 protected:
  void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) machine_->WaitNanos(pc::kTickPeriod);
  }
  std::unique_ptr<pc::Machine> machine_ = pc::Machine::Virtual();
  MusicKit kit_{*machine_, AudioSetup{}};
};

// Channel 1 at the loudest level, channel 2 a quarter of the way down, one row every
// 16 ticks, so the levels can fall undisturbed.
TestSong TwoNoteSong() {
  TestSong song(1);
  song.SetInstrument(0, 0).SetInstrument(1, 32).SetOrders({0, 0xFF});
  song.SetCell(0, 0, 0, 49, 0xFF).SetCell(0, 0, 1, 49);
  return song;
}

TEST_F(MusicKitTest, LevelsStartFromTheCarrierLevelFallEachTickAndEndAt255) {
  const TestSong song = TwoNoteSong();
  kit_.StartSong(song.Image());
  KitStatus status = kit_.ReadKitStatus();
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(status.Level(c), kNoLevel) << "channel " << c;

  Tick();
  status = kit_.ReadKitStatus();
  EXPECT_EQ(status.Level(1), 15);
  EXPECT_EQ(status.Level(2), 7);  // total level 32 of 63
  for (int c = 3; c <= 9; ++c) EXPECT_EQ(status.Level(c), kNoLevel) << "channel " << c;

  Tick(7);
  status = kit_.ReadKitStatus();
  EXPECT_EQ(status.Level(1), 8);
  EXPECT_EQ(status.Level(2), 0);
  Tick();
  status = kit_.ReadKitStatus();
  EXPECT_EQ(status.Level(1), 7);
  EXPECT_EQ(status.Level(2), kNoLevel);
  Tick(7);
  EXPECT_EQ(kit_.ReadKitStatus().Level(1), 0);
  Tick();
  EXPECT_EQ(kit_.ReadKitStatus().Level(1), kNoLevel);
}

TEST_F(MusicKitTest, StopSetsEveryLevelTo255AndKeepsThePosition) {
  TestSong song(1);
  song.SetOrders({0, 0xFF}).SetCell(0, 0, 0, 49, 0xF0).SetCell(0, 5, 3, 49);
  kit_.StartSong(song.Image());
  Tick(6);
  ASSERT_NE(kit_.ReadKitStatus().Level(4), kNoLevel);
  kit_.StopSong();
  const KitStatus status = kit_.ReadKitStatus();
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(status.Level(c), kNoLevel);
  EXPECT_EQ(status.Row(), 5);
  EXPECT_FALSE(status.Playing());
  EXPECT_FALSE(machine_->TickHooked());
}

TEST_F(MusicKitTest, RhythmModeDrumsLightTheirChannels) {
  TestSong song(1);
  song.SetOrders({0, 0xFF});
  song.SetCell(0, 0, 0, 0, 0xF0).SetCell(0, 0, 6, 49, 0x05).SetCell(0, 0, 7, 49).SetCell(0, 0, 8, 49);
  kit_.StartSong(song.Image());
  Tick();
  const KitStatus status = kit_.ReadKitStatus();
  EXPECT_EQ(status.Level(7), 15);  // bass drum
  EXPECT_EQ(status.Level(8), 11);  // hi-hat: channel 8's modulator, total level 16
  EXPECT_EQ(status.Level(9), 15);  // cymbal
}

// What the status says after each tick: order position, pattern, row.
struct Step {
  int ticks;
  int order, pattern, row;
};

void ExpectSteps(MusicKit& kit, pc::Machine& machine, const std::vector<Step>& steps) {
  int done = 0;
  for (const Step& step : steps) {
    for (; done < step.ticks; ++done) machine.WaitNanos(pc::kTickPeriod);
    const KitStatus status = kit.ReadKitStatus();
    EXPECT_EQ(status.OrderPosition(), step.order) << "after " << step.ticks << " ticks";
    EXPECT_EQ(status.Pattern(), step.pattern) << "after " << step.ticks << " ticks";
    EXPECT_EQ(status.Row(), step.row) << "after " << step.ticks << " ticks";
  }
}

TEST_F(MusicKitTest, PositionFollowsTheRowsPlayedAndTheOrderListsEnd) {
  TestSong song(3);
  song.SetOrders({2, 1, 0xFF}).SetCell(2, 0, 0, 49, 0xF0);  // one tick per row
  kit_.StartSong(song.Image());
  ExpectSteps(kit_, *machine_, {{0, 0, 2, 0}, {1, 0, 2, 0}, {2, 0, 2, 1}, {64, 0, 2, 63}, {65, 1, 1, 0},
                                {128, 1, 1, 63}, {129, 0, 2, 0}});
}

TEST_F(MusicKitTest, PositionFollowsALoopMarkerAndSlowRows) {
  TestSong song(2);
  song.SetOrders({0, 1, 0x81}).SetCell(0, 0, 0, 49, 0xF2);  // three ticks per row
  kit_.StartSong(song.Image());
  // A row shows from the tick that plays it until the next row plays.
  ExpectSteps(kit_, *machine_, {{1, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 1}, {3 * 64 + 1, 1, 1, 0},
                                {3 * 128, 1, 1, 63}, {3 * 128 + 1, 1, 1, 0}});
}

TEST_F(MusicKitTest, PatternBreakGoesToTheNextOrder) {
  TestSong song(2);
  song.SetOrders({0, 1, 0xFF}).SetCell(0, 0, 0, 49, 0xF0).SetCell(0, 3, 0, 0, 0x01);
  kit_.StartSong(song.Image());
  ExpectSteps(kit_, *machine_, {{4, 0, 0, 3}, {5, 1, 1, 0}});
}

TEST_F(MusicKitTest, FadeTakes63TicksAndPlayingGoesOn) {
  const TestSong song = TwoNoteSong();
  kit_.StartSong(song.Image());
  kit_.FadeOutSong();
  Tick();
  EXPECT_EQ(kit_.ReadKitStatus().FadeStep(), 1);
  EXPECT_EQ(kit_.ReadKitStatus().Level(1), 15);  // total level 0 + 1
  Tick(61);
  EXPECT_EQ(kit_.ReadKitStatus().FadeStep(), 62);
  Tick();
  EXPECT_EQ(kit_.ReadKitStatus().FadeStep(), 63);
  Tick(10);
  const KitStatus status = kit_.ReadKitStatus();
  EXPECT_EQ(status.FadeStep(), 63);
  EXPECT_TRUE(status.Playing());
  EXPECT_EQ(status.Ticks(), 73u);
  EXPECT_TRUE(machine_->TickHooked());
}

TEST_F(MusicKitTest, FadedNotesStartQuieter) {
  TestSong song(1);
  song.SetOrders({0, 0xFF}).SetCell(0, 0, 0, 0, 0xF0).SetCell(0, 40, 0, 49);
  kit_.StartSong(song.Image());
  kit_.FadeOutSong();
  Tick(41);  // the note starts on the tick the fade reaches 41
  EXPECT_EQ(kit_.ReadKitStatus().Level(1), 15 - 41 / 4);
}

TEST_F(MusicKitTest, StartRestartsFromTheBeginningAndStopWhenStoppedDoesNothing) {
  kit_.StopSong();  // nothing playing: no effect
  EXPECT_FALSE(machine_->TickHooked());
  const TestSong song = TwoNoteSong();
  kit_.StartSong(song.Image());
  EXPECT_TRUE(machine_->TickHooked());
  kit_.FadeOutSong();
  Tick(20);
  kit_.StartSong(song.Image());  // a song playing is stopped first
  KitStatus status = kit_.ReadKitStatus();
  EXPECT_EQ(status.Ticks(), 0u);
  EXPECT_EQ(status.FadeStep(), 0);
  EXPECT_EQ(status.OrderPosition(), 0);
  EXPECT_EQ(status.Row(), 0);
  EXPECT_EQ(status.Level(1), kNoLevel);
  Tick();
  EXPECT_EQ(kit_.ReadKitStatus().Level(1), 15);
}

TEST_F(MusicKitTest, FadeWhenStoppedDoesNothing) {
  kit_.FadeOutSong();
  const TestSong song = TwoNoteSong();
  kit_.StartSong(song.Image());
  Tick(5);
  EXPECT_EQ(kit_.ReadKitStatus().FadeStep(), 0);
}

TEST_F(MusicKitTest, AModuleThePlayerCannotPlaySafelyPlaysNothing) {
  const std::vector<std::uint8_t> too_short(100, 0);
  std::vector<std::vector<std::uint8_t>> refused = {too_short};
  // (patterns in the file, order list): an end first, a pattern not in the file, a
  // jump first, a jump onto a jump.
  const std::vector<std::pair<int, std::vector<std::uint8_t>>> cases = {
      {1, {0xFF}}, {1, {1, 0xFF}}, {2, {0x80, 0}}, {2, {0, 0x81}}};
  for (const auto& [patterns, orders] : cases) {
    TestSong song(patterns);
    std::vector<std::uint8_t> image = song.Image();
    for (std::size_t i = 0; i < orders.size(); ++i) image[music_test::kOrderOffset + i] = orders[i];
    refused.push_back(image);
  }
  for (const auto& module : refused) {
    kit_.StartSong(module);
    EXPECT_FALSE(machine_->TickHooked());
    EXPECT_FALSE(kit_.ReadKitStatus().Playing());
  }
  TestSong good(2);
  good.SetOrders({0, 1, 0x81});
  kit_.StartSong(good.Image());
  EXPECT_TRUE(machine_->TickHooked());
}

TEST(MusicKitLifetime, AnErrorStopLeavesNoTickHooked) {
  auto machine = pc::Machine::Virtual();
  const TestSong song = TwoNoteSong();
  try {
    MusicKit kit(*machine, AudioSetup{});
    kit.StartSong(song.Image());
    ASSERT_TRUE(machine->TickHooked());
    pc::RuntimeError(2, "0001:0042");
  } catch (const pc::RuntimeStop& stop) {
    EXPECT_EQ(stop.code, 2);
  }
  EXPECT_FALSE(machine->TickHooked());
  machine->WaitMs(200);  // ticks go nowhere
}

TEST(MusicKitPorts, AProgramsOwnWritesReachTheChip) {
  auto machine = pc::Machine::Virtual();
  MusicKit kit(*machine, AudioSetup{});
  const TestSong song = TwoNoteSong();
  kit.StartSong(song.Image());
  machine->Out8(0x388, 0xB4);
  machine->Out8(0x389, 0x20);  // key on channel 5 by hand
  machine->WaitNanos(pc::kTickPeriod);
  EXPECT_NE(kit.ReadKitStatus().Level(5), kNoLevel);
}

TEST(KitStartUpTest, WritesTheBannerOnlyForATrailingSlashHash) {
  const struct {
    std::vector<std::string> args;
    bool banner;
  } cases[] = {
      {{"/#"}, true}, {{"ART.ANS", "/#"}, true}, {{"/#", "ART.ANS"}, false}, {{}, false}, {{"/#x"}, false},
      {{"/"}, false},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    KitStartUp(c.args, out);
    EXPECT_EQ(out.str(), c.banner ? "- " + std::string(KitBanner()) + "\n" : "") << c.args.size();
  }
}

TEST(AudioSetupTest, FromTheOption) {
  EXPECT_EQ(AudioSetupFromOption("device").output, AudioSetup::Output::Device);
  EXPECT_EQ(AudioSetupFromOption("none").output, AudioSetup::Output::None);
  const AudioSetup wav = AudioSetupFromOption("wav:out/song.wav");
  EXPECT_EQ(wav.output, AudioSetup::Output::Wav);
  EXPECT_EQ(wav.wav_path, "out/song.wav");
}

}  // namespace
}  // namespace music
