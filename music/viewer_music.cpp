#include "music/viewer_music.h"

#include "console/cursor_shapes.h"

namespace music {
namespace {
constexpr unsigned kFadeWaitMs = 2000;  // a little longer than the 63-tick fade
}

SongModule ModuleOf(const SongImage& image) { return SongModule(image.data, image.size); }

const std::array<SongTableEntry, kSongCount>& SongTable() {
  static const std::array<SongTableEntry, kSongCount> table = {{
      {"    Zorbu!    ", ModuleOf(ViewerSong(1))},
      {"   Melk/Tav   ", ModuleOf(ViewerSong(2))},
      {"    Quorvi    ", ModuleOf(ViewerSong(3))},
      {"   KT Drazo   ", ModuleOf(ViewerSong(4))},
      {"  Glimmra II  ", ModuleOf(ViewerSong(5))},
      {"   Tolvend!   ", ModuleOf(ViewerSong(6))},
      {"   Skorvale   ", ModuleOf(ViewerSong(7))},
      {"    Brisko    ", ModuleOf(ViewerSong(8))},
      {"   Drumvok!   ", ModuleOf(ViewerSong(9))},
      {"   Yelmanto   ", ModuleOf(ViewerSong(10))},
  }};
  return table;
}

const SongTableEntry& SongEntry(int entry) {
  if (entry < 1 || entry > kSongCount) entry = 1;
  return SongTable()[static_cast<std::size_t>(entry - 1)];
}

void StartViewerMusic(ViewerMusic& music, MusicKit& kit) {
  music.MusicOn = true;
  music.CurrentSong = kStartSong;
  kit.StartSong(SongEntry(music.CurrentSong).Module);
}

void EndViewerMusic(const ViewerMusic& music, MusicKit& kit, console::Console& console) {
  if (!music.MusicOn) return;
  kit.FadeOutSong();
  console.WaitMs(kFadeWaitMs);
  kit.StopSong();
}

void SuspendMusic(MusicKit& kit) { kit.StopSong(); }

void ResumeMusic(const ViewerMusic& music, MusicKit& kit) {
  if (music.MusicOn) kit.StartSong(SongEntry(music.CurrentSong).Module);
}

void ToggleMusic(ViewerMusic& music, MusicKit& kit) {
  if (music.MusicOn) {
    music.MusicOn = false;
    kit.StopSong();
  } else {
    music.MusicOn = true;
    kit.StartSong(SongEntry(music.CurrentSong).Module);
  }
}

void StartFormMusic(MusicKit& kit) { kit.StartSong(ModuleOf(FormSong())); }

void EndFormMusic(MusicKit& kit, console::Console& console) {
  kit.FadeOutSong();
  console.WaitMs(kFadeWaitMs);
  kit.StopSong();
  console::NormalCursor(console);
}

}  // namespace music
