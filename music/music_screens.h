// The built-in screens of the music features, drawn as art/equalizer.ans and
// art/musicoff.ans and compiled into the program.
#pragma once
#include <cstdint>
#include <string_view>

namespace music {

inline constexpr int kMusicOffLines = 16;

// Line 1..16 of the block letters shown when the song menu is asked for with the music
// off: lines 1-8 have 76 characters, lines 9-16 have 65.
std::string_view MusicOffBlock(int line);

}  // namespace music
