// Conventional memory as DOS hands it out: blocks of 16-byte paragraphs between the end
// of DOS and the 640 KB line, first fit, with real bytes behind every block.
#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "dos/dos.h"

namespace dos {

class Dos::Arena {
 public:
  static constexpr std::uint16_t kFirstSegment = 0x0800;  // below: DOS itself
  static constexpr std::uint16_t kEndSegment = 0xA000;    // the 640 KB line

  Arena();
  Result<std::uint16_t> Allocate(std::uint16_t paragraphs);
  int Resize(std::uint16_t segment, std::uint16_t paragraphs);
  int Free(std::uint16_t segment);
  std::uint16_t LargestFree() const;
  std::uint16_t Paragraphs(std::uint16_t segment) const;
  std::span<std::uint8_t> Bytes(std::uint16_t segment);
  std::span<const std::uint8_t> Bytes(std::uint16_t segment) const;

 private:
  // The free paragraphs directly after a block (up to the next block or the end).
  std::uint32_t RoomAfter(std::uint16_t segment) const;

  std::map<std::uint16_t, std::uint16_t> blocks_;  // segment -> paragraphs
  std::vector<std::uint8_t> memory_;              // from kFirstSegment
};

}  // namespace dos
