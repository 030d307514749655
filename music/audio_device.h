// Real-time sound output through SDL2: the sound device when there is one, otherwise
// SDL's "dummy" driver, which calls back at the same pace without making a sound. The
// callback runs on SDL's audio thread.
#pragma once
#include <cstdint>
#include <functional>

namespace music {

class AudioDevice {
 public:
  // Fills count 16-bit stereo frames.
  using Fill = std::function<void(std::int16_t* frames, int count)>;

  AudioDevice() = default;
  ~AudioDevice() { Close(); }
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Opens and starts; with allow_device false only the dummy driver is tried. False when
  // not even that opens.
  bool Open(int rate, bool allow_device, Fill fill);
  // Stops; once it returns the callback runs no more.
  void Close();
  bool IsOpen() const { return device_ != 0; }
  bool Audible() const { return audible_; }  // a real device, not the dummy

 private:
  static void Callback(void* self, std::uint8_t* stream, int bytes);
  bool TryOpen(int rate);

  std::uint32_t device_ = 0;
  bool audible_ = false;
  bool subsystem_ = false;
  Fill fill_;
};

}  // namespace music
