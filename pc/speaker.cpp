#include "pc/speaker.h"

namespace pc {

void Speaker::WriteControl(std::uint8_t value) {
  // Only channel 2 matters here; any control word for it restarts the low/high byte order.
  if ((value >> 6) == 2) low_byte_next_ = true;
}

void Speaker::WriteChannel2(std::uint8_t value) {
  if (low_byte_next_) {
    latch_ = value;
  } else {
    latch_ = static_cast<std::uint16_t>(latch_ | value << 8);
    divisor_.store(latch_);
  }
  low_byte_next_ = !low_byte_next_;
}

}  // namespace pc
