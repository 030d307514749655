/*
 * Draws the equalizer page once, then refreshes its moving parts until a key arrives. The image
 * and the system figures go down first, and the loop writes the clock, the song position and the
 * level bars over them. Positions and bars in one pass come from a single copy of the kit's
 * status, so they belong together. The loop does not clear the window, so new text has to cover
 * the old.
 */
#include "music/equalizer_screen.h"

#include <algorithm>

#include "art/show_screen.h"
#include "music/cpu_class.h"
#include "music/music_screens.h"

namespace music {
namespace {

constexpr std::uint8_t kBarCell = 254;

void WriteNumberAt(console::Console& console, int x, int y, long value) {
  console.MoveCursor(x, y);
  console.ConsoleWriteNumber(value);
}

void ShowImage(console::Console& console) { art::ShowScreenImage(console.Machine(), art::EqualizerImage); }

void WriteSystemInfo(console::Console& console, dos::Dos& dos) {
  console.MoveCursor(71, 14);
  console.ConsoleWrite(CpuNames[static_cast<std::size_t>(DetectCpu())]);
  const dos::DosVersion version = dos.Version();
  console.MoveCursor(71, 15);
  console.ConsoleWriteNumber(version.major);
  console.ConsoleWrite(".");
  console.ConsoleWriteNumber(version.minor);
  WriteNumberAt(console, 71, 16, dos.EnvironmentCount());

  const dos::DosDate date = dos.GetDate();
  console.MoveCursor(7, 14);
  console.ConsoleWriteNumber(date.month);
  console.ConsoleWrite("/");
  console.ConsoleWriteNumber(date.day);
  console.ConsoleWrite("/");
  console.ConsoleWriteNumber(date.year - 1900);

  // Size and free space of C, then of D: the order of screen rows 16 to 19.
  const std::int64_t space[] = {dos.DiskSize('C'), dos.DiskFree('C'), dos.DiskSize('D'), dos.DiskFree('D')};
  for (int i = 0; i < 4; ++i) {
    WriteNumberAt(console, 13, 16 + i, Megabytes(space[i]));
    console.ConsoleWrite("megs");
  }
}

void WriteClock(console::Console& console, dos::Dos& dos) {
  const dos::DosTime time = dos.GetTime();
  console.MoveCursor(7, 15);
  // Each field is two characters wide, so a new time covers the previous one without blanking.
  console.ConsoleWrite(TwoDigits(ClockHour(time.hour)));
  console.ConsoleWrite(":");
  console.ConsoleWrite(TwoDigits(time.minute));
  console.ConsoleWrite(":");
  console.ConsoleWrite(TwoDigits(time.second));
  console.ConsoleWrite(".");
  console.ConsoleWrite(TwoDigits(time.hundredths));
}

// Two blanks first, so a shorter number leaves no digit of the last one behind.
void WriteSongNumber(console::Console& console, int x, std::uint8_t value) {
  console.MoveCursor(x, 12);
  console.ConsoleWrite("  ");
  WriteNumberAt(console, x, 12, value);
}

}  // namespace

std::string TwoDigits(long value) {
  const std::string text = std::to_string(value);
  return text.size() == 1 ? '0' + text : text;
}

int ClockHour(int hour) { return hour >= 13 && hour <= 23 ? hour - 12 : hour; }

// Division truncates toward zero, so -1 becomes 0 at the first step; a right shift would keep it
// at -1.
long Megabytes(std::int64_t bytes) { return static_cast<long>(bytes / 1024 / 1024); }

void LevelBar(console::Console& console, int level) {
  const int v = 2 * level;
  const auto run = [&console](int count, std::uint8_t colour) {
    console.SetTextColor(colour);
    for (int i = 0; i < count; ++i) console.ConsoleWriteChar(kBarCell);
  };
  // Level 12 gives v = 24: 22 green cells, 2 yellow, no red and 8 grey, 32 in all.
  run(std::min(v, 22), 10);
  run(std::min(std::max(v - 22, 0), 5), 14);
  run(std::max(v - 27, 0), 12);
  if (v <= 31) run(32 - v, 8);
}

void EqualizerScreen(console::Console& console, dos::Dos& dos, const ViewerMusic& music, MusicKit& kit) {
  console.SetTextBackground(0);
  console.ClearWindow();
  console.SetTextColor(8);
  ShowImage(console);
  if (!music.MusicOn) {
    console.MoveCursor(28, 18);
    console.SetTextColor(14);
    console.ConsoleWrite("music aint playing bitch!!");
    console.SetTextColor(8);
  }
  WriteSystemInfo(console, dos);

  do {
    KitStatus status;
    kit.ReadKitStatus(status);
    console.WaitRetrace();
    WriteClock(console, dos);
    console.SetTextColor(8);
    WriteSongNumber(console, 33, status.OrderPosition());
    WriteSongNumber(console, 47, status.Row());
    WriteSongNumber(console, 58, status.Pattern());
    for (int channel = 1; channel <= kChannels; ++channel) {
      console.MoveCursor(25, 13 + channel);
      const std::uint8_t level = status.Level(channel);
      // A channel without a level keeps its last bar; a decaying note passes through level 0,
      // which draws all grey. Skipping also leaves the notice on row 18 standing, as that row is
      // channel 5's bar.
      if (level != kNoLevel) LevelBar(console, level);
    }
  } while (!console.KeyWaiting());

  // A first code of 0 announces an extended key, whose second code must be taken too or the next
  // reader would get it.
  if (console.ReadKeyCode() == 0) console.ReadKeyCode();
}

}  // namespace music
