#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "console/cursor_shapes.h"
#include "music/equalizer_screen.h"
#include "music/music_screens.h"
#include "music/song_menu.h"
#include "music/viewer_music.h"
#include "tests/music/test_song.h"

namespace music {
namespace {

using music_test::TestSong;

// Pushes a key once the machine's clock has reached a given time.
class KeyLater final : public pc::Frontend {
 public:
  KeyLater(pc::Nanos at, pc::KeyPair key) : at_(at), key_(key) {}
  void OnKeyLook(pc::Machine& machine) override {
    if (!pushed_ && machine.Now() >= at_) pushed_ = machine.Keyboard().Push(key_);
  }

 private:
  pc::Nanos at_;
  pc::KeyPair key_;
  bool pushed_ = false;
};

class MusicScreenTest : public ::testing::Test {
 protected:
  MusicScreenTest() {
    dos::HostSetup host;
    host.drives = {{'C', testing::TempDir()}};
    host.start_folder = testing::TempDir();
    host.environment = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\", "PROMPT=$P$G"};
    host.clock = [this] { return now_; };
    dos_ = std::make_unique<dos::Dos>(*machine_, host);
    now_.date = {2025, 1, 2, 4};
    now_.time = {13, 5, 9, 7};
  }
  void PushKey(std::uint8_t ch, std::uint8_t scan) { machine_->Keyboard().Push({ch, scan}); }
  std::string Text(int x, int y, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(machine_->Video()[(y - 1) * 160 + (x - 1 + i) * 2]);
    return text;
  }
  std::uint8_t Attribute(int x, int y) const { return machine_->Video()[(y - 1) * 160 + (x - 1) * 2 + 1]; }
  std::string NumberAt(int x, int y) const {  // up to the next blank
    std::string text = Text(x, y, 80 - x + 1);
    return text.substr(0, text.find(' '));
  }

  std::unique_ptr<pc::Machine> machine_ = pc::Machine::Virtual();
  console::Console console_{*machine_};
  MusicKit kit_{*machine_, AudioSetup{}};
  dos::LocalDateTime now_;
  std::unique_ptr<dos::Dos> dos_;
  ViewerMusic music_;
};

TEST_F(MusicScreenTest, EqualizerShowsTheSystemAndConsumesAnExtendedKeyWhole) {
  PushKey(0, 80);  // Down
  EqualizerScreen(console_, *dos_, music_, kit_);
  EXPECT_FALSE(machine_->KeyAvailable());
  EXPECT_EQ(NumberAt(7, 14), "1/2/125");
  EXPECT_EQ(NumberAt(7, 15), "01:05:09.07");
  EXPECT_EQ(NumberAt(71, 14), "80486");
  EXPECT_EQ(NumberAt(71, 15), "6.22");
  EXPECT_EQ(NumberAt(71, 16), "3");
  const long c_size = Megabytes(dos_->DiskSize('C'));
  EXPECT_EQ(NumberAt(13, 16), std::to_string(c_size) + "megs");
  EXPECT_EQ(NumberAt(13, 18), "0megs");  // no drive D
  EXPECT_EQ(NumberAt(13, 19), "0megs");
  EXPECT_EQ(Attribute(7, 14), 8);
  EXPECT_EQ(Text(28, 18, 26), "music aint playing bitch!!");
  EXPECT_EQ(Attribute(28, 18), 14);
  EXPECT_EQ(NumberAt(33, 12), "0");
}

TEST_F(MusicScreenTest, EqualizerImageLayout) {
  PushKey(13, 28);
  EqualizerScreen(console_, *dos_, music_, kit_);
  EXPECT_EQ(Text(28, 10, 26).find_first_of(' '), 10u);  // a title line of 26 characters
  EXPECT_NE(Text(28, 10, 1), " ");
  EXPECT_NE(Text(53, 10, 1), " ");
  for (int x = 28; x <= 53; ++x) EXPECT_EQ(Attribute(x, 10), 8);
  const struct {
    int x;
    const char* label;
  } top[] = {{24, "pattern:"}, {37, "position:"}, {51, "track:"}};
  for (const auto& l : top) {
    const int length = static_cast<int>(std::strlen(l.label));
    EXPECT_EQ(Text(l.x, 12, length), l.label);
    for (int i = 0; i < length; ++i) {
      EXPECT_EQ(Attribute(l.x + i, 12), i == 0 || i == length - 1 ? 15 : 7) << l.label << " " << i;
    }
  }
  const struct {
    int x, y;
    const char* label;
  } info[] = {{1, 14, "date:"},        {1, 15, "time:"},        {1, 16, "hd size(c):"}, {1, 17, "hd free(c):"},
              {1, 18, "hd size(d):"},  {1, 19, "hd free(d):"},  {60, 14, "cpu type :"}, {60, 15, "dos ver# :"},
              {60, 16, "env count:"}};
  for (const auto& l : info) {
    const int length = static_cast<int>(std::strlen(l.label));
    EXPECT_EQ(Text(l.x, l.y, length), l.label);
    for (int i = 0; i < length; ++i) EXPECT_EQ(Attribute(l.x + i, l.y), i == length - 1 ? 13 : 5) << l.label;
  }
  for (int y = 19; y <= 22; ++y) {  // rows the writers leave alone
    EXPECT_EQ(Text(25, y, 32), std::string(32, '\xFE'));
    EXPECT_EQ(Text(24, y, 1) + Text(57, y, 1), "  ");
    for (int x = 25; x <= 56; ++x) EXPECT_EQ(Attribute(x, y), 8);
  }
  EXPECT_EQ(Text(25, 23, 4), "weak");
  EXPECT_EQ(Text(38, 23, 6), "medium");
  EXPECT_EQ(Text(52, 23, 5), "loud!");
  // The logo stays inside columns 6-75 of rows 2-9.
  for (int y = 1; y <= 25; ++y) {
    for (int x = 1; x <= 80; ++x) {
      const bool logo_area = y >= 2 && y <= 9 && x >= 6 && x <= 75;
      if (y <= 11 && !logo_area && !(y == 10 && x >= 28 && x <= 53)) {
        EXPECT_EQ(Text(x, y, 1), " ") << x << "," << y;
      }
    }
  }
}

TEST_F(MusicScreenTest, TheClocksHourAndTheYear) {
  const struct {
    int year, hour;
    const char* date;
    const char* time;
  } cases[] = {{1996, 0, "1/2/96", "00:05:09.07"},  {1999, 12, "1/2/99", "12:05:09.07"},
               {2000, 13, "1/2/100", "01:05:09.07"}, {2025, 23, "1/2/125", "11:05:09.07"},
               {2025, 9, "1/2/125", "09:05:09.07"}};
  for (const auto& c : cases) {
    now_.date.year = c.year;
    now_.time.hour = c.hour;
    PushKey('x', 45);
    EqualizerScreen(console_, *dos_, music_, kit_);
    EXPECT_EQ(NumberAt(7, 14), c.date) << c.year;
    EXPECT_EQ(NumberAt(7, 15), c.time) << c.hour;
  }
}

TEST(EqualizerFields, TwoDigitsAndMegabytes) {
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(59), "59");
  EXPECT_EQ(TwoDigits(123), "123");
  EXPECT_EQ(Megabytes(-1), 0);
  EXPECT_EQ(Megabytes(5 * 1024 * 1024 - 1), 4);
  EXPECT_EQ(Megabytes(std::int64_t{3} << 40), 3 * 1024 * 1024);
}

TEST_F(MusicScreenTest, LevelBarCells) {
  const struct {
    int level, green, yellow, red, grey;
  } cases[] = {{0, 0, 0, 0, 32}, {11, 22, 0, 0, 10}, {15, 22, 5, 3, 2}, {16, 22, 5, 5, 0}};
  for (const auto& c : cases) {
    console_.MoveCursor(25, 14);
    LevelBar(console_, c.level);
    int counts[16] = {};
    for (int x = 25; x < 25 + 32; ++x) {
      EXPECT_EQ(Text(x, 14, 1), "\xFE");
      ++counts[Attribute(x, 14) & 0x0F];
    }
    EXPECT_EQ(counts[10], c.green) << c.level;
    EXPECT_EQ(counts[14], c.yellow) << c.level;
    EXPECT_EQ(counts[12], c.red) << c.level;
    EXPECT_EQ(counts[8], c.grey) << c.level;
    EXPECT_EQ(console_.CursorColumn(), 57);
  }
}

TEST_F(MusicScreenTest, EqualizerBarsFollowTheMusicUntilAKey) {
  TestSong song(1);
  song.SetOrders({0, 0xFF}).SetCell(0, 0, 0, 49, 0xFF).SetCell(0, 0, 1, 49);
  music_.MusicOn = true;
  kit_.StartSong(song.Image());
  KeyLater key(machine_->Now() + 300 * pc::kNanosPerMilli, {13, 28});
  machine_->SetFrontend(&key);
  EqualizerScreen(console_, *dos_, music_, kit_);
  machine_->SetFrontend(nullptr);
  const int level = kit_.ReadKitStatus().Level(1);
  ASSERT_LT(level, 15);
  ASSERT_GT(level, 5);
  int green = 0;
  for (int x = 25; x < 57; ++x) green += (Attribute(x, 14) & 0x0F) == 10;
  EXPECT_NEAR(green, 2 * level, 2);  // drawn from the last status read
  EXPECT_EQ(Text(25, 16, 32), std::string(32, '\xFE'));  // channel 3 never sounded: the resting bar
  EXPECT_EQ(Attribute(40, 16), 8);
  EXPECT_NE(Text(28, 18, 5), "music");
  EXPECT_GE(machine_->Now(), 300 * pc::kNanosPerMilli);
}

TEST_F(MusicScreenTest, SongMenuEscapeRestartsTheCurrentSong) {
  StartViewerMusic(music_, kit_);
  machine_->WaitMs(1000);
  ASSERT_GT(kit_.ReadKitStatus().Ticks(), 0u);
  PushKey(27, 1);
  const pc::Nanos before = machine_->Now();
  SongMenu(console_, music_, kit_);
  EXPECT_EQ(music_.CurrentSong, 5);
  EXPECT_TRUE(kit_.ReadKitStatus().Playing());
  EXPECT_EQ(kit_.ReadKitStatus().Ticks(), 0u);  // from its beginning
  EXPECT_GE(machine_->Now() - before, 660 * pc::kNanosPerMilli);  // the two rolls
  EXPECT_EQ(console_.WindowTop(), 1);
  EXPECT_EQ(console_.WindowBottom(), 25);
}

TEST_F(MusicScreenTest, SongMenuChoosesAndFunctionKeysKeepTheSong) {
  StartViewerMusic(music_, kit_);
  const struct {
    std::vector<pc::KeyPair> keys;
    int song;
  } cases[] = {
      {{{0, 80}, {13, 28}}, 2}, {{{0, 72}, {32, 57}}, 10}, {{{0, 79}, {0, 72}, {13, 28}}, 9}, {{{0, 59}}, 9},
      {{{0, 61}}, 9},
  };
  for (const auto& c : cases) {
    for (pc::KeyPair k : c.keys) machine_->Keyboard().Push(k);
    SongMenu(console_, music_, kit_);
    EXPECT_EQ(music_.CurrentSong, c.song);
    EXPECT_TRUE(kit_.ReadKitStatus().Playing());
  }
}

TEST_F(MusicScreenTest, SongMenuWithTheMusicOffShowsTheBlockLettersAndTakesTheWholeKey) {
  console_.SetTextBackground(0);
  PushKey(0, 83);  // Delete
  SongMenu(console_, music_, kit_);
  EXPECT_FALSE(machine_->KeyAvailable());
  EXPECT_FALSE(kit_.ReadKitStatus().Playing());
  EXPECT_FALSE(machine_->TickHooked());
  for (int line = 1; line <= kMusicOffLines; ++line) {
    const std::string_view block = MusicOffBlock(line);
    EXPECT_EQ(block.size(), line <= 8 ? 76u : 65u);
    EXPECT_EQ(block.substr(0, line <= 8 ? 3 : 14), std::string(line <= 8 ? 3 : 14, ' '));
    EXPECT_EQ(Text(1, line, static_cast<int>(block.size())), block) << line;
  }
  EXPECT_EQ(Text(1, 17, 80), std::string(80, ' '));
  EXPECT_EQ(Text(1, 18, 73), "      How the hell do you expect to play music if its not even turned on?");
  EXPECT_EQ(Attribute(1, 18), 0x8F);
  EXPECT_EQ(Attribute(80, 25), 0x8F);  // the cleared window
}

TEST_F(MusicScreenTest, ToggleSuspendAndResume) {
  StartViewerMusic(music_, kit_);
  EXPECT_TRUE(music_.MusicOn);
  EXPECT_EQ(music_.CurrentSong, 5);
  EXPECT_TRUE(machine_->TickHooked());

  ToggleMusic(music_, kit_);  // off
  EXPECT_FALSE(music_.MusicOn);
  EXPECT_FALSE(machine_->TickHooked());
  SuspendMusic(kit_);
  ResumeMusic(music_, kit_);  // the music stays off after a program
  EXPECT_FALSE(machine_->TickHooked());

  ToggleMusic(music_, kit_);  // on again, from the start
  EXPECT_TRUE(music_.MusicOn);
  EXPECT_EQ(kit_.ReadKitStatus().Ticks(), 0u);
  machine_->WaitMs(500);
  SuspendMusic(kit_);
  EXPECT_FALSE(machine_->TickHooked());
  ResumeMusic(music_, kit_);  // restarted from the beginning
  EXPECT_TRUE(machine_->TickHooked());
  EXPECT_EQ(kit_.ReadKitStatus().Ticks(), 0u);
}

TEST_F(MusicScreenTest, EndingFadesForTwoSecondsThenStops) {
  StartViewerMusic(music_, kit_);
  const pc::Nanos before = machine_->Now();
  EndViewerMusic(music_, kit_, console_);
  EXPECT_GE(machine_->Now() - before, 2000 * pc::kNanosPerMilli);
  EXPECT_FALSE(machine_->TickHooked());
  const KitStatus status = kit_.ReadKitStatus();
  EXPECT_FALSE(status.Playing());

  ViewerMusic off;
  const pc::Nanos at = machine_->Now();
  EndViewerMusic(off, kit_, console_);  // music off: nothing to fade
  EXPECT_EQ(machine_->Now(), at);
}

TEST_F(MusicScreenTest, TheFormsMusicEndsWithTheNormalCursor) {
  StartFormMusic(kit_);
  EXPECT_TRUE(machine_->TickHooked());
  console::HideCursor(console_);
  EndFormMusic(kit_, console_);
  EXPECT_FALSE(machine_->TickHooked());
  pc::Regs shown{.ax = 0x0300};
  machine_->Int10(shown);
  console::NormalCursor(console_);
  pc::Regs normal{.ax = 0x0300};
  machine_->Int10(normal);
  EXPECT_EQ(shown.cx, normal.cx);
}

TEST(BuiltInSongs, EveryOnePlaysInTheKit) {
  auto machine = pc::Machine::Virtual();
  MusicKit kit(*machine, AudioSetup{});
  std::vector<SongModule> modules;
  for (const SongTableEntry& entry : SongTable()) modules.push_back(entry.Module);
  modules.push_back(ModuleOf(FormSong()));
  for (std::size_t i = 0; i < modules.size(); ++i) {
    kit.StartSong(modules[i]);
    EXPECT_TRUE(machine->TickHooked()) << "song " << i + 1;
    machine->WaitMs(5000);
    EXPECT_GT(kit.ReadKitStatus().Ticks(), 80u);
  }
}

}  // namespace
}  // namespace music
