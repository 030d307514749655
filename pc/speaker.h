// PC speaker: timer channel 2 (ports 42h/43h) gated through port 61h. Its state is read
// by the audio thread, so it is kept in atomics.
#pragma once
#include <atomic>
#include <cstdint>

namespace pc {

struct SpeakerState {
  bool sounding = false;       // gate and speaker data both on
  std::uint16_t divisor = 0;   // timer 2 divisor (0 means 65536)
  double Hertz() const { return 1193181.667 / (divisor == 0 ? 65536.0 : divisor); }
};

class Speaker {
 public:
  void WriteControl(std::uint8_t value);
  void WriteChannel2(std::uint8_t value);
  void WriteSystemControl(std::uint8_t value) { port61_.store(value); }
  std::uint8_t SystemControl() const { return port61_.load(); }
  SpeakerState State() const { return {(port61_.load() & 3) == 3, divisor_.load()}; }

 private:
  std::atomic<std::uint16_t> divisor_{0};
  std::atomic<std::uint8_t> port61_{0};
  std::uint16_t latch_ = 0;
  bool low_byte_next_ = true;
};

}  // namespace pc
