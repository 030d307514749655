// The song menu (F5): pick one of the ten songs, or, with the music off, a screen that
// says so.
#pragma once
#include "console/console.h"
#include "music/music_kit.h"
#include "music/viewer_music.h"

namespace music {

// Music on: the list area rolls up, the menu picks CurrentSong (Escape and F1-F3 keep
// it), the area rolls down, and the song starts again from its beginning. Music off:
// the block letters and a message until a key, consumed whole; the music stays off.
void SongMenu(console::Console& console, ViewerMusic& music, MusicKit& kit);

}  // namespace music
