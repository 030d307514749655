// A Copl decorator between the HSC player and the emulated chip. It sees every register
// write, so it knows which channels started a note in a tick and how loud their carrier
// was, and it applies the fade by adding to every total level on its way to the chip.
#pragma once
#include <adplug/opl.h>

#include <array>
#include <cstdint>

namespace music {

class OplTap final : public Copl {
 public:
  static constexpr int kMaxFade = 63;

  // chip may be null: the writes then go nowhere (no card), the levels still work.
  explicit OplTap(Copl* chip) : chip_(chip) {}

  void write(int reg, int val) override;
  void init() override;  // resets the chip and what the tap knows of it
  void update(short* buf, int samples) override {
    if (chip_) chip_->update(buf, samples);
  }

  // Adds step (0..63) to every total level from now on, and at once to the levels
  // already set, so held notes fade too.
  void SetFade(int step);
  int Fade() const { return fade_; }

  // Note starts since the last ForgetStarts: bit c for channel c (0..8).
  std::uint16_t Starts() const { return starts_; }
  void ForgetStarts() { starts_ = 0; }
  // The level a note started on channel c shows: 15 for the loudest output level of the
  // operator it sounds through (after the fade) down to 0 for the quietest.
  std::uint8_t StartLevel(int channel) const;

  // Operator offsets of each channel's modulator; the carrier is 3 above.
  static constexpr std::array<std::uint8_t, 9> kOperatorOffset = {0, 1, 2, 8, 9, 0x0A, 0x10, 0x11, 0x12};

 private:
  void Forward(int reg, int val) {
    if (chip_) chip_->write(reg, val);
  }
  static bool IsLevelRegister(int reg);
  int Faded(int val) const;
  void NoteDrums(int val);

  Copl* chip_;
  std::array<std::uint8_t, 256> shadow_{};   // the values the player wrote (before the fade)
  std::array<std::uint8_t, 9> level_op_{};   // operator whose level a channel shows
  std::uint16_t starts_ = 0;
  int fade_ = 0;
};

}  // namespace music
