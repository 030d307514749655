#include "tools/songc/hsc_image.h"

#include <array>

namespace songc {
namespace {

constexpr double kTicksPerSecond = 18.2;
constexpr int kDefaultSpeed = 2;  // ticks per row before the first speed effect
constexpr std::uint8_t kOrderEnd = 0xFF;
constexpr std::uint8_t kOrderJump = 0x80;
constexpr int kOrderSlots = 50;  // positions the player reads
constexpr std::array<int, 12> kFNumbers = {363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647, 686};

std::uint8_t OperatorCharacter(const Operator& op) {
  return static_cast<std::uint8_t>((op.tremolo ? 0x80 : 0) | (op.vibrato ? 0x40 : 0) | (op.sustained ? 0x20 : 0) |
                                   (op.ksr ? 0x10 : 0) | op.mult);
}

// The file keeps bit 7 of a KSL/TL byte flipped whenever bit 6 is set; the player flips it back.
std::uint8_t StoredScaleLevel(const Operator& op) {
  auto value = static_cast<std::uint8_t>((op.ksl << 6) | (63 - op.level));
  return static_cast<std::uint8_t>(value ^ ((value & 0x40) << 1));
}

std::uint8_t Envelope(int high, int low) { return static_cast<std::uint8_t>((high << 4) | low); }

// Tracks what each channel's F-number becomes, as the player computes it, to catch overflow.
class PitchTracker {
 public:
  explicit PitchTracker(const Song& song) : song_(song) {
    // On rewind the player gives channel n instrument n.
    for (int ch = 0; ch < kChannels; ++ch) channels_[static_cast<std::size_t>(ch)].instrument = ch;
  }

  void Play(const Cell& cell, int ch) {
    State& state = channels_[static_cast<std::size_t>(ch)];
    if (cell.note & kNoteInstrument) {
      state.instrument = cell.effect;
      return;
    }
    if (cell.note) state.slide = 0;
    int command = cell.effect & 0xF0;
    int amount = cell.effect & 0x0F;
    if (command == 0x10 || command == 0x20) {
      int change = command == 0x10 ? amount : -amount;
      state.freq += change;
      state.slide += change;
      if (!cell.note) Check(state.freq, cell, "the slide");
    }
    if (cell.note == 0 || cell.note == kNoteKeyOff || cell.note > 96) return;
    int index = (cell.note - 1) % 12;
    state.freq = kFNumbers[static_cast<std::size_t>(index)] + Finetune(state.instrument) + state.slide;
    Check(state.freq, cell, "the note");
  }

 private:
  struct State {
    int instrument = 0;
    int slide = 0;
    int freq = 0;
  };

  int Finetune(int instrument) const {
    if (instrument < static_cast<int>(song_.instruments.size())) {
      return song_.instruments[static_cast<std::size_t>(instrument)].finetune;
    }
    return 0;
  }

  static void Check(int freq, const Cell& cell, const char* what) {
    if (freq >= 1024) {
      throw SongError(cell.pos, std::string(what) + " takes the F-number to " + std::to_string(freq) +
                                    " (fine tune and slides must keep it below 1024)");
    }
    if (freq < 0) {
      throw SongError(cell.pos, std::string(what) + " takes the F-number below 0 (" + std::to_string(freq) + ")");
    }
  }

  const Song& song_;
  std::array<State, kChannels> channels_{};
};

// Order positions in playing order: once from the start, then the repeating part once more,
// since what a channel carries over the loop point matters too.
std::vector<int> PlayingOrder(const Song& song) {
  std::vector<int> positions;
  int count = static_cast<int>(song.order.size());
  for (int i = 0; i < count; ++i) positions.push_back(i);
  for (int i = song.loop_target < 0 ? 0 : song.loop_target; i < count; ++i) positions.push_back(i);
  return positions;
}

void CheckLimits(const Song& song) {
  if (song.patterns.size() > static_cast<std::size_t>(kMaxPatterns)) {
    throw SongError(song.patterns[kMaxPatterns].pos,
                    "pattern '" + song.patterns[kMaxPatterns].name + "' is pattern 26; the player loads only 25");
  }
  int max_orders = song.loop_target >= 0 ? kOrderSlots - 1 : kOrderSlots;
  if (song.order.size() > static_cast<std::size_t>(max_orders)) {
    throw SongError(song.order[static_cast<std::size_t>(max_orders)].pos,
                    "order " + std::to_string(max_orders + 1) + " is one too many: at most " +
                        std::to_string(max_orders) + " orders" + (song.loop_target >= 0 ? " with a loop" : ""));
  }
  if (song.loop_target >= static_cast<int>(song.patterns.size())) {
    throw SongError(song.loop_pos, "the loop goes back to order " + std::to_string(song.loop_target) +
                                       ", which the player allows only with at least " +
                                       std::to_string(song.loop_target + 1) + " patterns in the song (it has " +
                                       std::to_string(song.patterns.size()) + "); add empty patterns");
  }
  const OrderEntry& first = song.order.front();
  const Pattern& opening = song.patterns[static_cast<std::size_t>(first.pattern)];
  bool sets_speed = false;
  for (const Cell& cell : opening.cells[0]) {
    if (!(cell.note & kNoteInstrument) && (cell.effect & 0xF0) == 0xF0) sets_speed = true;
  }
  if (!sets_speed) {
    throw SongError(first.pos, "the first row (pattern '" + opening.name +
                                   "', row 1) must set the speed with an effect such as ':sp3'");
  }
  PitchTracker pitch(song);
  for (int position : PlayingOrder(song)) {
    const Pattern& pattern = song.patterns[static_cast<std::size_t>(song.order[static_cast<std::size_t>(position)].pattern)];
    for (int row = 0; row < pattern.rows; ++row) {
      for (int ch = 0; ch < kChannels; ++ch) pitch.Play(pattern.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(ch)], ch);
    }
  }
}

}  // namespace

std::array<std::uint8_t, kInstrumentBytes> EncodeInstrument(const Instrument& in) {
  const Operator& car = in.carrier;
  const Operator& mod = in.modulator;
  return {
      OperatorCharacter(car),
      OperatorCharacter(mod),
      StoredScaleLevel(car),
      StoredScaleLevel(mod),
      Envelope(car.attack, car.decay),
      Envelope(mod.attack, mod.decay),
      Envelope(15 - car.sustain, car.release),
      Envelope(15 - mod.sustain, mod.release),
      static_cast<std::uint8_t>((in.feedback << 1) | (in.additive ? 1 : 0)),
      static_cast<std::uint8_t>(car.wave),
      static_cast<std::uint8_t>(mod.wave),
      static_cast<std::uint8_t>(in.finetune << 4),
  };
}

std::optional<std::string> CheckImage(std::span<const std::uint8_t> image) {
  if (image.size() < kMinImageSize || image.size() > kMaxImageSize) {
    return "the image is " + std::to_string(image.size()) + " bytes; the player loads only " +
           std::to_string(kMinImageSize) + " to " + std::to_string(kMaxImageSize);
  }
  std::size_t patterns = (image.size() - kPatternOffset) / kPatternBytes;
  if (patterns > static_cast<std::size_t>(kMaxPatterns)) {
    return "the image holds " + std::to_string(patterns) + " patterns; the player loads only 25";
  }
  bool after_jump = false;
  for (int pos = 0; pos < kOrderSlots; ++pos) {
    std::uint8_t entry = image[kOrderOffset + static_cast<std::size_t>(pos)];
    if (entry == kOrderEnd) break;
    std::string where = "order " + std::to_string(pos);
    if (entry & kOrderJump) {
      std::size_t target = entry & 0x7F;
      if (pos == 0) return where + ": a jump cannot be the first order";
      if (after_jump) return where + ": a jump cannot follow another jump";
      if (target >= static_cast<std::size_t>(kOrderSlots)) return where + ": jump to order " + std::to_string(target) + " beyond the list";
      if (target >= patterns) {
        return where + ": jump to order " + std::to_string(target) + " needs at least " + std::to_string(target + 1) +
               " patterns in the file";
      }
      after_jump = true;
      continue;
    }
    after_jump = false;
    if (entry >= patterns) return where + ": pattern " + std::to_string(entry) + " is not in the file";
  }
  return std::nullopt;
}

std::vector<std::uint8_t> EncodeSong(const Song& song) {
  CheckLimits(song);
  std::vector<std::uint8_t> image(kPatternOffset + song.patterns.size() * kPatternBytes, 0);
  for (std::size_t i = 0; i < song.instruments.size(); ++i) {
    auto bytes = EncodeInstrument(song.instruments[i]);
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<long>(i * kInstrumentBytes));
  }
  auto orders = image.begin() + static_cast<long>(kOrderOffset);
  std::fill(orders, orders + static_cast<long>(kOrderBytes), kOrderEnd);
  for (std::size_t i = 0; i < song.order.size(); ++i) orders[static_cast<long>(i)] = static_cast<std::uint8_t>(song.order[i].pattern);
  if (song.loop_target >= 0) {
    orders[static_cast<long>(song.order.size())] = static_cast<std::uint8_t>(kOrderJump | song.loop_target);
  }
  for (std::size_t p = 0; p < song.patterns.size(); ++p) {
    std::size_t at = kPatternOffset + p * kPatternBytes;
    for (const auto& row : song.patterns[p].cells) {
      for (const Cell& cell : row) {
        image[at++] = cell.note;
        image[at++] = cell.effect;
      }
    }
  }
  if (auto problem = CheckImage(image)) throw SongError(song.order_pos, *problem);
  return image;
}

SongFigures MeasureSong(const Song& song) {
  SongFigures figures;
  int speed = kDefaultSpeed;
  long ticks = 0;
  long loop_start_ticks = 0;
  std::array<bool, kChannels> used{};
  for (std::size_t pos = 0; pos < song.order.size(); ++pos) {
    if (static_cast<int>(pos) == song.loop_target) loop_start_ticks = ticks;
    const Pattern& pattern = song.patterns[static_cast<std::size_t>(song.order[pos].pattern)];
    for (int row = 0; row < pattern.rows; ++row) {
      for (int ch = 0; ch < kChannels; ++ch) {
        const Cell& cell = pattern.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(ch)];
        if (cell.note & kNoteInstrument) continue;
        if ((cell.effect & 0xF0) == 0xF0) speed = (cell.effect & 0x0F) + 1;
        if (cell.note >= 1 && cell.note <= 96) used[static_cast<std::size_t>(ch)] = true;
      }
      ticks += speed;
    }
  }
  figures.seconds_to_loop = static_cast<double>(ticks) / kTicksPerSecond;
  figures.loop_seconds = static_cast<double>(ticks - loop_start_ticks) / kTicksPerSecond;
  for (bool u : used) figures.channels_with_notes += u ? 1 : 0;
  return figures;
}

}  // namespace songc
