// The songs built into the programs: HSC module images compiled from music/songs/*.song.
#pragma once

#include <cstddef>
#include <cstdint>

namespace music {

// One built-in song: its title and its HSC module image (read in place, never changed).
struct SongImage {
  const char* name;
  const std::uint8_t* data;
  std::size_t size;
};

// The viewer's songs, entry 1..10 in menu order; any other entry gives entry 1.
const SongImage& ViewerSong(int entry);

// The form program's one song.
const SongImage& FormSong();

}  // namespace music
