/*
 * Hands out paragraphs from one fixed buffer, with a map from each block's first segment to its
 * size as the sole record. Free memory is whatever lies between the blocks, so neighbouring blocks
 * that are freed become one gap without any merging.
 */
#include "dos/arena.h"

#include <algorithm>
#include <cstring>

namespace dos {
namespace {

// A block of no paragraphs still holds its segment.
std::uint32_t Extent(std::uint16_t paragraphs) { return std::max<std::uint32_t>(paragraphs, 1); }

}  // namespace

Dos::Arena::Arena() : memory_(static_cast<std::size_t>(kEndSegment - kFirstSegment) * 16, 0) {}

// The segment must be a block's start, as the lookup is not checked here; Resize has checked it.
std::uint32_t Dos::Arena::RoomAfter(std::uint16_t segment) const {
  auto it = blocks_.find(segment);
  std::uint32_t end = static_cast<std::uint32_t>(segment) + Extent(it->second);
  auto next = std::next(it);
  std::uint32_t limit = next == blocks_.end() ? kEndSegment : next->first;
  return limit - end;
}

// First fit: "at" moves to the end of each block until a gap is wide enough. On failure the value
// carries the largest free size instead of a segment.
Result<std::uint16_t> Dos::Arena::Allocate(std::uint16_t paragraphs) {
  std::uint32_t at = kFirstSegment;
  for (const auto& [segment, size] : blocks_) {
    if (segment - at >= Extent(paragraphs)) break;
    at = static_cast<std::uint32_t>(segment) + Extent(size);
  }
  if (at + Extent(paragraphs) > kEndSegment) return {kInsufficientMemory, LargestFree()};
  std::uint16_t segment = static_cast<std::uint16_t>(at);
  blocks_[segment] = paragraphs;
  std::span<std::uint8_t> bytes = Bytes(segment);
  std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
  return {kOk, segment};
}

int Dos::Arena::Resize(std::uint16_t segment, std::uint16_t paragraphs) {
  auto it = blocks_.find(segment);
  if (it == blocks_.end()) return kInvalidBlock;
  std::uint32_t old_size = it->second;
  // Measured from the extent, not the size: a block of 0 paragraphs already holds one, so growing
  // it to 1 needs no room.
  if (paragraphs > Extent(static_cast<std::uint16_t>(old_size)) &&
      paragraphs - Extent(static_cast<std::uint16_t>(old_size)) > RoomAfter(segment)) {
    return kInsufficientMemory;
  }
  it->second = paragraphs;
  // Only the growth is cleared. A block at 0x0810 going from 2 to 5 paragraphs clears 48 bytes
  // from offset (0x10 + 2) * 16 = 288.
  if (paragraphs > old_size) {
    std::size_t from = (static_cast<std::size_t>(segment - kFirstSegment) + old_size) * 16;
    std::memset(memory_.data() + from, 0, (paragraphs - old_size) * 16u);
  }
  return kOk;
}

int Dos::Arena::Free(std::uint16_t segment) {
  return blocks_.erase(segment) ? kOk : kInvalidBlock;
}

std::uint16_t Dos::Arena::LargestFree() const {
  std::uint32_t at = kFirstSegment, largest = 0;
  for (const auto& [segment, size] : blocks_) {
    largest = std::max<std::uint32_t>(largest, segment - at);
    at = static_cast<std::uint32_t>(segment) + Extent(size);
  }
  largest = std::max<std::uint32_t>(largest, kEndSegment - at);
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(largest, 0xFFFF));
}

std::uint16_t Dos::Arena::Paragraphs(std::uint16_t segment) const {
  auto it = blocks_.find(segment);
  return it == blocks_.end() ? 0 : it->second;
}

// Finds a block by its first segment only; a segment inside a block gives an empty span.
std::span<std::uint8_t> Dos::Arena::Bytes(std::uint16_t segment) {
  auto it = blocks_.find(segment);
  if (it == blocks_.end()) return {};
  return {memory_.data() + static_cast<std::size_t>(segment - kFirstSegment) * 16,
          static_cast<std::size_t>(it->second) * 16};
}

std::span<const std::uint8_t> Dos::Arena::Bytes(std::uint16_t segment) const {
  return const_cast<Arena*>(this)->Bytes(segment);
}

}  // namespace dos
