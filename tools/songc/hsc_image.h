// Lays a Song out as an HSC module image and refuses what the player would play wrongly.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/songc/song_model.h"

namespace songc {

inline constexpr std::size_t kInstrumentBytes = 12;
inline constexpr std::size_t kOrderOffset = 128 * kInstrumentBytes;  // 1536
inline constexpr std::size_t kOrderBytes = 51;
inline constexpr std::size_t kPatternOffset = kOrderOffset + kOrderBytes;  // 1587
inline constexpr std::size_t kPatternBytes = kRowsPerPattern * kChannels * 2;  // 1152
inline constexpr std::size_t kMinImageSize = 2739;   // smallest module the player loads
inline constexpr std::size_t kMaxImageSize = 59188;  // largest module the player loads

// The 12 bytes of one instrument as stored in the file.
std::array<std::uint8_t, kInstrumentBytes> EncodeInstrument(const Instrument& instrument);

// Checks a module image against the player's loading and order-list rules; returns the problem.
std::optional<std::string> CheckImage(std::span<const std::uint8_t> image);

// The image; throws SongError where the song breaks one of the player's limits.
std::vector<std::uint8_t> EncodeSong(const Song& song);

struct SongFigures {
  double seconds_to_loop = 0;    // from the start until the order list ends or jumps back
  double loop_seconds = 0;       // the part that repeats
  int channels_with_notes = 0;
};

SongFigures MeasureSong(const Song& song);

}  // namespace songc
