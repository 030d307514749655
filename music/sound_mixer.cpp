#include "music/sound_mixer.h"

#include <algorithm>
#include <cstring>

namespace music {
namespace {
// The speaker is loud on a real PC; this keeps it level with the FM music.
constexpr int kSpeakerAmplitude = 5000;
}

void SoundMixer::Render(Copl* chip, const pc::SpeakerState& speaker, std::int16_t* out, int frames) {
  if (chip) {
    chip->update(out, frames);
  } else {
    std::memset(out, 0, sizeof(std::int16_t) * 2 * static_cast<std::size_t>(frames));
  }
  if (speaker.sounding) AddSpeaker(speaker, out, frames);
}

void SoundMixer::AddSpeaker(const pc::SpeakerState& speaker, std::int16_t* out, int frames) {
  const double step = speaker.Hertz() / rate_;
  if (step >= 0.5) return;  // above what the output can carry: inaudible anyway
  for (int i = 0; i < frames; ++i) {
    const int value = speaker_phase_ < 0.5 ? kSpeakerAmplitude : -kSpeakerAmplitude;
    for (int side = 0; side < 2; ++side) {
      std::int16_t& sample = out[2 * i + side];
      sample = static_cast<std::int16_t>(std::clamp(sample + value, -32768, 32767));
    }
    speaker_phase_ += step;
    if (speaker_phase_ >= 1.0) speaker_phase_ -= 1.0;
  }
}

}  // namespace music
