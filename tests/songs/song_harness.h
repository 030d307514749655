// Plays an HSC image through AdPlug from memory and watches what the player writes to the chip.
#pragma once

#include "music/memory_file.h"
#include <adplug/hsc.h>
#include <adplug/opl.h>
#include <binstr.h>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace songs_test {

using music::MemoryFileProvider;

// Counts note starts per channel: rising key-on bits of B0h+ch, and drum bits of BDh.
class NoteWatcher : public Copl {
 public:
  void write(int reg, int val) override {
    if (on_write) on_write(reg, val);
    if (reg >= 0xB0 && reg <= 0xB8) {
      int ch = reg - 0xB0;
      bool on = (val & 0x20) != 0;
      if (on && !key_on_[static_cast<std::size_t>(ch)]) ++starts[static_cast<std::size_t>(ch)];
      key_on_[static_cast<std::size_t>(ch)] = on;
    } else if (reg == 0xBD) {
      int rising = val & ~bd_ & 0x1F;
      if (val & 0x20) {
        if (rising & 0x10) ++starts[6];                 // bass drum
        if (rising & 0x0C) ++starts[7];                 // snare, tom
        if (rising & 0x03) ++starts[rising & 0x02 ? 8 : 7];  // cymbal, hi-hat
      }
      bd_ = val;
    }
  }
  void init() override {
    key_on_ = {};
    bd_ = 0;
  }

  std::array<int, 9> starts{};
  std::function<void(int, int)> on_write;

 private:
  std::array<bool, 9> key_on_{};
  int bd_ = 0;
};

}  // namespace songs_test
