#include "music/song_menu.h"

#include "console/lightbar.h"
#include "music/music_screens.h"

namespace music {
namespace {

constexpr int kRollSteps = 11;
constexpr unsigned kRollStepMs = 30;

// The browser's list area, rows 13-23 inside the frame.
void SetListArea(console::Console& console) { console.SetWindow(2, 13, 79, 23); }
void SetWholeScreen(console::Console& console) { console.SetWindow(1, 1, 80, 25); }

void RollList(console::Console& console, bool up) {
  SetListArea(console);
  for (int i = 0; i < kRollSteps; ++i) {
    console.MoveCursor(1, 1);
    if (up) {
      console.DeleteLine();
    } else {
      console.InsertLine();
    }
    console.WaitMs(kRollStepMs);
  }
  SetWholeScreen(console);
}

void ChooseSong(console::Console& console, ViewerMusic& music, MusicKit& kit) {
  console.SetTextBackground(0);
  RollList(console, true);
  console::MenuItems items{};
  for (int entry = 1; entry <= kSongCount; ++entry) items[static_cast<std::size_t>(entry - 1)] = SongEntry(entry).Title;
  const std::uint8_t choice =
      console::LightbarMenu(console, console::MenuFlavour::Viewer, kSongCount, 33, 13, 1, 7, 0x5D, 0, 0, items);
  RollList(console, false);
  if (choice >= 1 && choice <= kSongCount) music.CurrentSong = choice;
  kit.StopSong();
  kit.StartSong(SongEntry(music.CurrentSong).Module);
}

void ShowMusicOff(console::Console& console) {
  console.SetTextColor(143);
  console.ClearWindow();
  for (int line = 1; line <= kMusicOffLines; ++line) console.ConsoleWriteLine(MusicOffBlock(line));
  console.ConsoleWriteLine();
  console.ConsoleWriteLine("      How the hell do you expect to play music if its not even turned on?");
  if (console.ReadKeyCode() == 0) console.ReadKeyCode();
}

}  // namespace

void SongMenu(console::Console& console, ViewerMusic& music, MusicKit& kit) {
  if (music.MusicOn) {
    ChooseSong(console, music, kit);
  } else {
    ShowMusicOff(console);
  }
}

}  // namespace music
