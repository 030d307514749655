#include "music/audio_device.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <string_view>

namespace music {
namespace {

// alsa-lib reports a missing sound device with several lines on standard error, which
// would garble a text screen; they are kept off it while audio starts.
class QuietStderr {
 public:
  QuietStderr() {
    saved_ = dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

void AudioDevice::Callback(void* self, std::uint8_t* stream, int bytes) {
  auto* device = static_cast<AudioDevice*>(self);
  device->fill_(reinterpret_cast<std::int16_t*>(stream), bytes / 4);
}

bool AudioDevice::TryOpen(int rate) {
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;  // 23 ms at 44.1 kHz: well inside one 55 ms tick
  want.callback = &AudioDevice::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts as needed
  return device_ != 0;
}

bool AudioDevice::Open(int rate, bool allow_device, Fill fill) {
  Close();
  fill_ = std::move(fill);
  QuietStderr quiet;
  if (allow_device) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      subsystem_ = true;
      if (TryOpen(rate)) {
        // SDL_AUDIODRIVER=dummy chooses the silent driver by name.
        const char* driver = SDL_GetCurrentAudioDriver();
        audible_ = driver == nullptr || std::string_view(driver) != "dummy";
        SDL_PauseAudioDevice(device_, 0);
        return true;
      }
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystem_ = false;
    }
  }
  // No device: the dummy driver keeps the real-time pace, silently.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (!started) return false;
  subsystem_ = true;
  if (!TryOpen(rate)) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  audible_ = false;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioDevice::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for a callback in progress
    device_ = 0;
  }
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
  audible_ = false;
}

}  // namespace music
