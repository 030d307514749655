// What plays when in both programs: the viewer's song table and music state with its
// hooks, and the form program's one song.
#pragma once
#include <array>
#include <string_view>

#include "console/console.h"
#include "music/music_kit.h"
#include "music/songs/built_in_songs.h"

namespace music {

inline constexpr int kSongCount = 10;
inline constexpr int kStartSong = 5;

struct SongTableEntry {
  std::string_view Title;  // the menu title, 14 characters, the name centred
  SongModule Module;
};

// The viewer's ten songs in menu order (index 0 is entry 1).
const std::array<SongTableEntry, kSongCount>& SongTable();
const SongTableEntry& SongEntry(int entry);  // entry 1..10

SongModule ModuleOf(const SongImage& image);

// The viewer's music state, held in the viewer's own state.
struct ViewerMusic {
  bool MusicOn = false;  // the music is meant to play; changed only by ToggleMusic
  int CurrentSong = 0;   // the SongTable entry that plays; changed only by SongMenu
};

// Before the browser is first shown: music on, entry 5, playing.
void StartViewerMusic(ViewerMusic& music, MusicKit& kit);
// After the browser loop: when on, fade out over two seconds and stop.
void EndViewerMusic(const ViewerMusic& music, MusicKit& kit, console::Console& console);
// Around a program launch: stop whatever MusicOn says; afterwards start CurrentSong
// again from its beginning when the music is on.
void SuspendMusic(MusicKit& kit);
void ResumeMusic(const ViewerMusic& music, MusicKit& kit);
// F2: music off (stopped), or on again from the start of CurrentSong.
void ToggleMusic(ViewerMusic& music, MusicKit& kit);

// The form program: its song from the first screen to the last.
void StartFormMusic(MusicKit& kit);
// Fades out over two seconds, stops, and puts the normal cursor back.
void EndFormMusic(MusicKit& kit, console::Console& console);

}  // namespace music
