// Makes the output samples: the emulated OPL2 and the PC speaker's tone as a square
// wave, in 16-bit stereo frames.
#pragma once
#include <adplug/opl.h>

#include <cstdint>
#include <vector>

#include "pc/speaker.h"

namespace music {

class SoundMixer {
 public:
  explicit SoundMixer(int rate) : rate_(rate) {}

  // frames stereo frames into out (2 * frames samples). chip null: no music sounds.
  void Render(Copl* chip, const pc::SpeakerState& speaker, std::int16_t* out, int frames);
  int Rate() const { return rate_; }

 private:
  void AddSpeaker(const pc::SpeakerState& speaker, std::int16_t* out, int frames);

  int rate_;
  double speaker_phase_ = 0;  // 0..1 through the current period
};

}  // namespace music
