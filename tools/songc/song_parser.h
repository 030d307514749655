// Reads the song notation into a Song; the first mistake throws a located SongError.
#pragma once

#include <string_view>

#include "tools/songc/song_model.h"

namespace songc {

Song ParseSong(std::string_view source);

}  // namespace songc
