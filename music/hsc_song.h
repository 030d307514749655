// An HSC module played by AdPlug's player, loaded from the image in memory, one timer
// tick at a time, telling which order position, pattern and row each tick played.
#pragma once
#include <adplug/hsc.h>

#include <cstdint>
#include <span>

namespace music {

// A song as an HSC module image in memory, read in place.
using SongModule = std::span<const std::uint8_t>;

class HscSong final : public ChscPlayer {
 public:
  explicit HscSong(Copl* opl) : ChscPlayer(opl) {}

  // Loads and rewinds (which resets the chip). False for an image AdPlug refuses.
  bool Load(SongModule module);

  struct Played {
    bool row = false;  // the tick played a row (and not only effects)
    std::uint8_t order = 0, pattern = 0, position_row = 0;
  };
  // One 18.2 Hz tick.
  Played Tick();
  unsigned Speed() const { return speed; }
};

}  // namespace music
