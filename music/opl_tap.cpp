#include "music/opl_tap.h"

#include <algorithm>

namespace music {
namespace {

constexpr int kLevelBase = 0x40;
constexpr int kKeyBase = 0xB0;
constexpr int kRhythm = 0xBD;
constexpr std::uint8_t kKeyOn = 0x20;
constexpr std::uint8_t kRhythmOn = 0x20;

// Rhythm mode drums (BDh bits): the channel each belongs to and the operator it sounds
// through. Bass drum: channel 7 carrier; snare: channel 8 carrier; hi-hat: channel 8
// modulator; tom-tom: channel 9 modulator; cymbal: channel 9 carrier.
struct Drum {
  std::uint8_t bit, channel, op;
};
constexpr Drum kDrums[] = {
    {0x10, 6, 0x13}, {0x08, 7, 0x14}, {0x01, 7, 0x11}, {0x04, 8, 0x12}, {0x02, 8, 0x15},
};

}  // namespace

bool OplTap::IsLevelRegister(int reg) {
  const int op = reg - kLevelBase;
  return op >= 0 && op < 0x16 && (op & 7) < 6;
}

int OplTap::Faded(int val) const {
  const int level = std::min(kMaxFade, (val & 0x3F) + fade_);
  return (val & 0xC0) | level;
}

void OplTap::write(int reg, int val) {
  reg &= 0xFF;
  val &= 0xFF;
  const std::uint8_t before = shadow_[reg];
  shadow_[reg] = static_cast<std::uint8_t>(val);
  if (IsLevelRegister(reg)) {
    Forward(reg, Faded(val));
    return;
  }
  if (reg >= kKeyBase && reg < kKeyBase + 9 && (val & kKeyOn) && !(before & kKeyOn)) {
    const int channel = reg - kKeyBase;
    starts_ |= static_cast<std::uint16_t>(1u << channel);
    level_op_[channel] = static_cast<std::uint8_t>(kOperatorOffset[channel] + 3);
  } else if (reg == kRhythm && (val & kRhythmOn)) {
    NoteDrums((before & kRhythmOn) ? val & ~before : val);
  }
  Forward(reg, val);
}

void OplTap::NoteDrums(int rising) {
  for (const Drum& drum : kDrums) {
    if (rising & drum.bit) {
      starts_ |= static_cast<std::uint16_t>(1u << drum.channel);
      level_op_[drum.channel] = drum.op;
    }
  }
}

void OplTap::init() {
  if (chip_) chip_->init();
  shadow_.fill(0);
  starts_ = 0;
  for (int c = 0; c < 9; ++c) level_op_[c] = static_cast<std::uint8_t>(kOperatorOffset[c] + 3);
  // A fresh chip holds total level 0 everywhere; with a fade on, it must not.
  if (fade_ != 0) SetFade(fade_);
}

void OplTap::SetFade(int step) {
  fade_ = std::clamp(step, 0, kMaxFade);
  for (int op = 0; op < 0x16; ++op) {
    if ((op & 7) < 6) Forward(kLevelBase + op, Faded(shadow_[kLevelBase + op]));
  }
}

std::uint8_t OplTap::StartLevel(int channel) const {
  const int level = Faded(shadow_[kLevelBase + level_op_[channel]]) & 0x3F;
  return static_cast<std::uint8_t>(15 - level / 4);
}

}  // namespace music
