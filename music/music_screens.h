// The built-in screens of the music features, drawn as art/equalizer.ans and
// art/musicoff.ans and compiled into the program.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace music {

inline constexpr int kMusicOffLines = 16;

// The equalizer screen as a screen image: width, depth and length words, then the cells.
std::span<const std::uint8_t> EqualizerImage();

// Line 1..16 of the block letters shown when the song menu is asked for with the music
// off: lines 1-8 have 76 characters, lines 9-16 have 65.
std::string_view MusicOffBlock(int line);

}  // namespace music
