// What a song source describes, before it is laid out as an HSC module image.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace songc {

inline constexpr int kChannels = 9;
inline constexpr int kRowsPerPattern = 64;
inline constexpr int kMaxInstruments = 128;
inline constexpr int kMaxPatterns = 25;  // the player loads no more than these

struct SourcePos {
  int line = 0;
  int col = 0;
};

// A mistake in a song, located in its source.
class SongError : public std::runtime_error {
 public:
  SongError(SourcePos pos, const std::string& message) : std::runtime_error(message), pos_(pos) {}
  SourcePos pos() const { return pos_; }

 private:
  SourcePos pos_;
};

// One FM operator as a musician reads it: bigger level and sustain mean louder.
struct Operator {
  int mult = 1;       // frequency multiplier register value 0..15
  int level = 63;     // output level 0..63 (63 loudest; the chip stores 63 - level)
  int attack = 15;    // 0..15, 15 fastest
  int decay = 0;      // 0..15, 15 fastest
  int sustain = 15;   // sustain level 0..15 (15 loudest; the chip stores 15 - sustain)
  int release = 15;   // 0..15, 15 fastest
  int wave = 0;       // 0..3
  int ksl = 0;        // key scale level register bits 0..3
  bool tremolo = false;
  bool vibrato = false;
  bool sustained = false;  // hold at the sustain level until key off
  bool ksr = false;
};

struct Instrument {
  std::string name;
  SourcePos pos;
  Operator modulator;
  Operator carrier;
  int feedback = 0;       // 0..7
  bool additive = false;  // both operators heard, instead of FM
  int finetune = 0;       // 0..15 added to the F-number
};

// One cell as the player reads it: [note, effect].
struct Cell {
  std::uint8_t note = 0;
  std::uint8_t effect = 0;
  SourcePos pos;
};

struct Pattern {
  std::string name;
  SourcePos pos;
  int rows = kRowsPerPattern;  // fewer rows end the pattern with a break
  std::array<std::array<Cell, kChannels>, kRowsPerPattern> cells{};
};

struct OrderEntry {
  int pattern = 0;
  SourcePos pos;
};

struct Song {
  std::string title;
  std::vector<Instrument> instruments;
  std::vector<Pattern> patterns;
  std::vector<OrderEntry> order;
  int loop_target = -1;  // order position the song jumps back to, or -1 to end and restart
  SourcePos loop_pos;
  SourcePos order_pos;
};

// HSC cell codes.
inline constexpr std::uint8_t kNoteKeyOff = 0x7F;
inline constexpr std::uint8_t kNoteInstrument = 0x80;
inline constexpr std::uint8_t kEffectBreak = 0x01;
inline constexpr std::uint8_t kEffectRhythmOn = 0x05;
inline constexpr std::uint8_t kEffectRhythmOff = 0x06;

}  // namespace songc
