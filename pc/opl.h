// The OPL2 FM chip behind ports 388h (register index) and 389h (data). The music layer
// attaches an emulator; without one, writes go nowhere (no card).
#pragma once
#include <cstdint>

namespace pc {

class OplChip {
 public:
  virtual ~OplChip() = default;
  virtual void WriteRegister(std::uint8_t reg, std::uint8_t value) = 0;
};

}  // namespace pc
