#include "music/hsc_song.h"

#include "music/memory_file.h"

namespace music {
namespace {

constexpr std::size_t kOrderOffset = 1536;
constexpr std::size_t kOrders = 51;
constexpr std::size_t kPatternOffset = 1587;
constexpr std::size_t kPatternBytes = 1152;

// The player turns order entries naming a pattern beyond those in the file into end
// markers, and then plays the pattern an end or a jump lands on without looking: a
// module whose first entry, or the target of a jump, is not a pattern would make it
// read far outside its pattern table. Such a module is refused.
bool OrdersPlayable(SongModule module) {
  if (module.size() < kPatternOffset + kPatternBytes) return false;
  const std::size_t patterns = (module.size() - kPatternOffset) / kPatternBytes;
  std::uint8_t order[kOrders];
  for (std::size_t i = 0; i < kOrders; ++i) {
    const std::uint8_t entry = module[kOrderOffset + i];
    const bool bad = (entry & 0x7F) > 0x31 || (entry & 0x7F) >= patterns;
    order[i] = bad ? 0xFF : entry;
  }
  const auto is_pattern = [](std::uint8_t entry) { return entry < 0x80; };
  if (!is_pattern(order[0])) return false;
  for (std::size_t i = 0; i < kOrders - 1; ++i) {
    if ((order[i] & 0x80) && order[i] <= 0xB1 && !is_pattern(order[order[i] & 0x7F])) return false;
  }
  return true;
}

}  // namespace

bool HscSong::Load(SongModule module) {
  if (!OrdersPlayable(module)) return false;
  // The player only takes names ending in ".hsc"; the name is not opened.
  return load("song.hsc", MemoryFileProvider(module));
}

HscSong::Played HscSong::Tick() {
  Played played;
  // The player processes a row when its delay counter runs out; before that it resolves
  // an end marker (back to order 0) or a jump marker (to its target, row 0) the same
  // way as below, so this is the row the tick really plays.
  if (del == 1) {
    unsigned position = songpos;
    unsigned row = pattpos;
    const unsigned entry = song[position];
    if (entry >= 0xB2) {
      position = 0;
    } else if (entry & 0x80) {
      position = entry & 0x7F;
      row = 0;
    }
    played.row = true;
    played.order = static_cast<std::uint8_t>(position);
    played.pattern = song[position];
    played.position_row = static_cast<std::uint8_t>(row);
  }
  update();
  return played;
}

}  // namespace music
