#include "music/hsc_song.h"

#include <adplug/fprovide.h>
#include <binstr.h>

namespace music {
namespace {

// Hands AdPlug the image in memory as if it were a file.
class MemoryProvider final : public CFileProvider {
 public:
  explicit MemoryProvider(SongModule module) : module_(module) {}
  binistream* open(std::string) const override {
    auto* stream = new binisstream(const_cast<std::uint8_t*>(module_.data()), module_.size());
    stream->setFlag(binio::BigEndian, false);
    stream->setFlag(binio::FloatIEEE);
    return stream;
  }
  void close(binistream* stream) const override { delete stream; }

 private:
  SongModule module_;
};

}  // namespace

bool HscSong::Load(SongModule module) {
  if (module.empty()) return false;
  // The player only takes names ending in ".hsc"; the name is not opened.
  return load("song.hsc", MemoryProvider(module));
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
