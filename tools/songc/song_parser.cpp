#include "tools/songc/song_parser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>

namespace songc {
namespace {

struct Token {
  std::string text;
  SourcePos pos;
};

// Splits a line at blanks; "#" at the start of a token comments out the rest.
std::vector<Token> SplitLine(std::string_view line, int line_number) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    tokens.push_back({std::string(line.substr(start, i - start)), {line_number, static_cast<int>(start) + 1}});
  }
  return tokens;
}

std::optional<int> ToInt(std::string_view text) {
  int value = 0;
  if (text.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

SourcePos Offset(SourcePos pos, std::size_t by) { return {pos.line, pos.col + static_cast<int>(by)}; }

int RequireInt(std::string_view text, SourcePos pos, int low, int high, const std::string& what) {
  auto value = ToInt(text);
  if (!value || *value < low || *value > high) {
    throw SongError(pos, what + " must be a number from " + std::to_string(low) + " to " + std::to_string(high) +
                             ", not '" + std::string(text) + "'");
  }
  return *value;
}

// Concert pitch name (C-4, F#3, Bb2, A4) to the player's note number (MIDI - 12).
std::optional<int> ParsePitch(std::string_view text, SourcePos pos) {
  if (text.size() < 2 || text.size() > 3) return std::nullopt;
  static constexpr int kPitchClass[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  char letter = static_cast<char>(text[0] & ~0x20);
  if (letter < 'A' || letter > 'G') return std::nullopt;
  int pitch = kPitchClass[letter - 'A'];
  std::size_t next = 1;
  if (text.size() == 3) {
    if (text[1] == '#') {
      ++pitch;
    } else if (text[1] == 'b') {
      --pitch;
    } else if (text[1] != '-') {
      return std::nullopt;
    }
    next = 2;
  }
  if (text[next] < '0' || text[next] > '9') return std::nullopt;
  int midi = 12 * (text[next] - '0' + 1) + pitch;
  int note = midi - 12;
  if (note < 1 || note > 96) {
    throw SongError(pos, "note " + std::string(text) + " is outside the playable range C#0 to C-8");
  }
  return note;
}

std::uint8_t ParseEffect(std::string_view text, SourcePos pos) {
  std::size_t split = 0;
  while (split < text.size() && std::isalpha(static_cast<unsigned char>(text[split]))) ++split;
  std::string name(text.substr(0, split));
  std::string_view arg = text.substr(split);
  SourcePos arg_pos = Offset(pos, split);
  auto no_argument = [&](std::uint8_t code) {
    if (!arg.empty()) throw SongError(arg_pos, "effect '" + name + "' takes no number");
    return code;
  };
  if (name == "v") return static_cast<std::uint8_t>(0xA0 | (15 - RequireInt(arg, arg_pos, 0, 15, "volume")));
  if (name == "mv") return static_cast<std::uint8_t>(0xB0 | (15 - RequireInt(arg, arg_pos, 0, 15, "modulator volume")));
  if (name == "iv") return static_cast<std::uint8_t>(0xC0 | (15 - RequireInt(arg, arg_pos, 0, 15, "instrument volume")));
  if (name == "u") return static_cast<std::uint8_t>(0x10 | RequireInt(arg, arg_pos, 1, 15, "slide up"));
  if (name == "d") return static_cast<std::uint8_t>(0x20 | RequireInt(arg, arg_pos, 1, 15, "slide down"));
  if (name == "fb") return static_cast<std::uint8_t>(0x60 | RequireInt(arg, arg_pos, 0, 7, "feedback"));
  if (name == "sp") return static_cast<std::uint8_t>(0xF0 | (RequireInt(arg, arg_pos, 1, 16, "speed") - 1));
  if (name == "brk") return no_argument(kEffectBreak);
  if (name == "rhythm") return no_argument(kEffectRhythmOn);
  if (name == "melodic") return no_argument(kEffectRhythmOff);
  throw SongError(pos, "unknown effect '" + std::string(text) +
                           "' (known: v, mv, iv, u, d, fb, sp, brk, rhythm, melodic)");
}

class Parser {
 public:
  explicit Parser(std::string_view source) {
    int number = 0;
    std::size_t start = 0;
    while (start <= source.size()) {
      std::size_t end = source.find('\n', start);
      if (end == std::string_view::npos) end = source.size();
      lines_.push_back(SplitLine(source.substr(start, end - start), ++number));
      raw_.push_back(source.substr(start, end - start));
      start = end + 1;
    }
  }

  Song Parse() {
    while (current_ < lines_.size()) {
      const auto& tokens = lines_[current_];
      if (tokens.empty()) {
        ++current_;
        continue;
      }
      const Token& keyword = tokens[0];
      if (keyword.text == "title") {
        ParseTitle();
      } else if (keyword.text == "instrument") {
        ParseInstrument();
      } else if (keyword.text == "phrase") {
        ParsePhrase();
      } else if (keyword.text == "pattern") {
        ParsePattern();
      } else if (keyword.text == "order") {
        ParseOrder();
      } else if (keyword.text == "channels") {
        ParseChannels();
      } else {
        throw SongError(keyword.pos, "unknown statement '" + keyword.text +
                                         "' (expected title, instrument, channels, phrase, pattern or order)");
      }
    }
    if (song_.order.empty()) {
      throw SongError({static_cast<int>(lines_.size()), 1}, "the song has no order list");
    }
    NumberInstruments();
    return std::move(song_);
  }

 private:
  void ParseTitle() {
    const auto& tokens = lines_[current_];
    std::string_view raw = raw_[current_];
    std::size_t first = raw.find('"');
    std::size_t last = raw.rfind('"');
    if (first == std::string_view::npos || last == first) {
      throw SongError(tokens[0].pos, "title needs a quoted text, e.g. title \"My Song\"");
    }
    std::size_t after = raw.find_first_not_of(" \t\r", last + 1);
    if (after != std::string_view::npos && raw[after] != '#') {
      throw SongError({tokens[0].pos.line, static_cast<int>(after) + 1}, "unexpected text after the title");
    }
    if (!song_.title.empty()) throw SongError(tokens[0].pos, "the title is given twice");
    song_.title = std::string(raw.substr(first + 1, last - first - 1));
    if (song_.title.empty()) throw SongError(tokens[0].pos, "the title is empty");
    ++current_;
  }

  // The header "KEYWORD NAME [extra...]": checks the name is new and well formed.
  const Token& BlockName(const std::vector<Token>& tokens, const char* what) {
    if (tokens.size() < 2) throw SongError(tokens[0].pos, std::string(what) + " needs a name");
    const Token& name = tokens[1];
    bool good = std::isalpha(static_cast<unsigned char>(name.text[0])) &&
                std::all_of(name.text.begin(), name.text.end(), [](char c) {
                  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                });
    if (!good || name.text == "loop") {
      throw SongError(name.pos, "'" + name.text + "' is not a valid name (letters, digits and _, starting with a letter)");
    }
    return name;
  }

  // Lines of a block up to its "end" line; the lines are consumed.
  std::vector<std::vector<Token>> BlockLines(const Token& keyword) {
    std::vector<std::vector<Token>> body;
    ++current_;
    while (current_ < lines_.size()) {
      auto& tokens = lines_[current_++];
      if (!tokens.empty() && tokens[0].text == "end") {
        if (tokens.size() > 1) throw SongError(tokens[1].pos, "unexpected text after 'end'");
        return body;
      }
      if (!tokens.empty()) body.push_back(tokens);
    }
    throw SongError(keyword.pos, "'" + keyword.text + "' block has no 'end'");
  }

  void ParseOperatorSetting(Operator& op, const Token& token) {
    std::size_t eq = token.text.find('=');
    if (eq == std::string::npos) {
      if (token.text == "tremolo") op.tremolo = true;
      else if (token.text == "vibrato") op.vibrato = true;
      else if (token.text == "sustained") op.sustained = true;
      else if (token.text == "ksr") op.ksr = true;
      else throw SongError(token.pos, "unknown operator flag '" + token.text + "' (tremolo, vibrato, sustained, ksr)");
      return;
    }
    std::string key = token.text.substr(0, eq);
    std::string_view value = std::string_view(token.text).substr(eq + 1);
    SourcePos at = Offset(token.pos, eq + 1);
    struct Field {
      const char* name;
      int Operator::*member;
      int high;
    };
    static constexpr Field kFields[] = {
        {"mult", &Operator::mult, 15},       {"level", &Operator::level, 63},
        {"attack", &Operator::attack, 15},   {"decay", &Operator::decay, 15},
        {"sustain", &Operator::sustain, 15}, {"release", &Operator::release, 15},
        {"wave", &Operator::wave, 3},        {"ksl", &Operator::ksl, 3},
    };
    for (const Field& field : kFields) {
      if (key == field.name) {
        op.*field.member = RequireInt(value, at, 0, field.high, key);
        return;
      }
    }
    throw SongError(token.pos, "unknown operator setting '" + key +
                                   "' (mult, level, attack, decay, sustain, release, wave, ksl)");
  }

  void ParseVoiceSetting(Instrument& instrument, const Token& token) {
    std::size_t eq = token.text.find('=');
    std::string key = token.text.substr(0, eq);
    if (eq == std::string::npos) {
      throw SongError(token.pos, "expected feedback=, connection= or finetune=, or a line starting with mod or car");
    }
    std::string_view value = std::string_view(token.text).substr(eq + 1);
    SourcePos at = Offset(token.pos, eq + 1);
    if (key == "feedback") {
      instrument.feedback = RequireInt(value, at, 0, 7, "feedback");
    } else if (key == "finetune") {
      instrument.finetune = RequireInt(value, at, 0, 15, "finetune");
    } else if (key == "connection") {
      if (value == "fm") instrument.additive = false;
      else if (value == "additive") instrument.additive = true;
      else throw SongError(at, "connection must be fm or additive");
    } else {
      throw SongError(token.pos, "unknown instrument setting '" + key + "' (feedback, connection, finetune)");
    }
  }

  void ParseInstrument() {
    const auto& header = lines_[current_];
    const Token& name = BlockName(header, "instrument");
    if (header.size() > 2) throw SongError(header[2].pos, "unexpected text after the instrument name");
    if (instrument_index_.count(name.text)) throw SongError(name.pos, "instrument '" + name.text + "' is defined twice");
    if (song_.instruments.size() >= kMaxInstruments) throw SongError(name.pos, "more than 128 instruments");
    Instrument instrument;
    instrument.name = name.text;
    instrument.pos = name.pos;
    Token keyword = header[0];
    for (const auto& line : BlockLines(keyword)) {
      std::size_t first = 0;
      Operator* op = nullptr;
      if (line[0].text == "mod" || line[0].text == "modulator") {
        op = &instrument.modulator;
        first = 1;
      } else if (line[0].text == "car" || line[0].text == "carrier") {
        op = &instrument.carrier;
        first = 1;
      }
      for (std::size_t i = first; i < line.size(); ++i) {
        if (op) ParseOperatorSetting(*op, line[i]);
        else ParseVoiceSetting(instrument, line[i]);
      }
    }
    instrument_index_[instrument.name] = static_cast<int>(song_.instruments.size());
    song_.instruments.push_back(instrument);
  }

  // "channels NAME|- x9": the instrument each channel holds when the song starts.
  void ParseChannels() {
    const auto& tokens = lines_[current_];
    if (channels_pos_.line != 0) throw SongError(tokens[0].pos, "the channels line is given twice");
    channels_pos_ = tokens[0].pos;
    if (tokens.size() != kChannels + 1) {
      throw SongError(tokens[0].pos, "channels needs nine instrument names (or -), one per channel");
    }
    for (int ch = 0; ch < kChannels; ++ch) {
      const Token& name = tokens[static_cast<std::size_t>(ch) + 1];
      if (name.text == "-") continue;
      auto found = instrument_index_.find(name.text);
      if (found == instrument_index_.end()) throw SongError(name.pos, "unknown instrument '" + name.text + "'");
      start_instrument_[static_cast<std::size_t>(ch)] = found->second;
    }
    ++current_;
  }

  // The player gives channel n instrument n when the song starts, so the start instruments take
  // numbers 0-8 (copies where one serves several channels, silence where none is named) and the
  // rest follow in the order they were defined.
  void NumberInstruments() {
    std::vector<Instrument> table;
    std::vector<int> number(song_.instruments.size(), -1);
    for (int ch = 0; ch < kChannels; ++ch) {
      int index = start_instrument_[static_cast<std::size_t>(ch)];
      if (index < 0) {
        Instrument silent;
        silent.name = "-";
        silent.carrier.attack = silent.modulator.attack = 0;
        silent.carrier.level = silent.modulator.level = 0;
        table.push_back(silent);
        continue;
      }
      if (number[static_cast<std::size_t>(index)] < 0) number[static_cast<std::size_t>(index)] = ch;
      table.push_back(song_.instruments[static_cast<std::size_t>(index)]);
    }
    for (std::size_t i = 0; i < song_.instruments.size(); ++i) {
      if (number[i] >= 0) continue;
      if (table.size() >= kMaxInstruments) throw SongError(song_.instruments[i].pos, "more than 128 instruments");
      number[i] = static_cast<int>(table.size());
      table.push_back(song_.instruments[i]);
    }
    for (Pattern& pattern : song_.patterns) {
      for (auto& row : pattern.cells) {
        for (Cell& cell : row) {
          if (cell.note & kNoteInstrument) cell.effect = static_cast<std::uint8_t>(number[cell.effect]);
        }
      }
    }
    song_.instruments = std::move(table);
  }

  void ParsePhrase() {
    const auto& header = lines_[current_];
    const Token& name = BlockName(header, "phrase");
    if (phrases_.count(name.text)) throw SongError(name.pos, "phrase '" + name.text + "' is defined twice");
    std::vector<Token> tokens(header.begin() + 2, header.end());
    Token keyword = header[0];
    std::string phrase_name = name.text;
    if (!tokens.empty() && tokens.back().text == "end") {
      tokens.pop_back();  // a phrase on one line
      ++current_;
    } else {
      for (const auto& line : BlockLines(keyword)) tokens.insert(tokens.end(), line.begin(), line.end());
    }
    std::vector<Cell> check;
    Expand(tokens, 0, check);  // reports mistakes where they are written
    phrases_[phrase_name] = std::move(tokens);
  }

  // Splits "X*N" into X and N; N is 1 without a star.
  static int SplitRepeat(std::string& text, SourcePos pos) {
    std::size_t star = text.rfind('*');
    if (star == std::string::npos || star == 0) return 1;
    int count = RequireInt(std::string_view(text).substr(star + 1), Offset(pos, star + 1), 1, 64, "repeat count");
    text.resize(star);
    return count;
  }

  Cell ParseCell(const std::string& text, SourcePos pos, int transpose) {
    Cell cell;
    cell.pos = pos;
    if (text[0] == '@') {
      auto found = instrument_index_.find(text.substr(1));
      if (found == instrument_index_.end()) throw SongError(pos, "unknown instrument '" + text.substr(1) + "'");
      cell.note = kNoteInstrument;
      cell.effect = static_cast<std::uint8_t>(found->second);
      return cell;
    }
    std::size_t colon = text.find(':');
    std::string head = text.substr(0, colon);
    if (colon != std::string::npos) {
      if (colon + 1 == text.size()) throw SongError(Offset(pos, colon), "missing effect after ':'");
      cell.effect = ParseEffect(std::string_view(text).substr(colon + 1), Offset(pos, colon + 1));
    }
    if (head == ".") return cell;
    if (head == "^" || head == "off") {
      cell.note = kNoteKeyOff;
      return cell;
    }
    auto note = ParsePitch(head, pos);
    if (!note) {
      throw SongError(pos, "'" + head + "' is not a note, '.', '^', '@instrument', '$phrase' or '[ ... ]*N'");
    }
    int moved = *note + transpose;
    if (moved < 1 || moved > 96) {
      throw SongError(pos, "note " + head + " transposed by " + std::to_string(transpose) +
                               " leaves the playable range C#0 to C-8");
    }
    cell.note = static_cast<std::uint8_t>(moved);
    return cell;
  }

  // Rows beyond this many are never played (a pattern has 64), so expanding stops there:
  // repeats inside repeats would otherwise grow without bound (64 to the power of the
  // nesting). Every token is still read once, so mistakes are reported wherever they are.
  static constexpr std::size_t kExpandedRows = 4096;
  static constexpr int kMaxNesting = 16;

  void Expand(const std::vector<Token>& tokens, int transpose, std::vector<Cell>& out, int depth = 0) {
    auto full = [&out] { return out.size() >= kExpandedRows; };
    // The first pass reads every token (and reports its mistakes); the repeats follow only
    // while they add rows: a group that gives none gives none however often it repeats.
    auto repeat = [&](int count, const std::vector<Token>& inner, int shift) {
      const std::size_t before = out.size();
      Expand(inner, shift, out, depth + 1);
      if (out.size() == before) return;
      for (int n = 1; n < count && !full(); ++n) Expand(inner, shift, out, depth + 1);
    };
    auto nest = [depth](SourcePos pos) {
      if (depth >= kMaxNesting) throw SongError(pos, "groups and phrases nested too deeply");
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      std::string text = tokens[i].text;
      SourcePos pos = tokens[i].pos;
      if (text == "|") continue;
      if (text == "[") {
        int nesting = 1;
        std::size_t close = i + 1;
        for (; close < tokens.size(); ++close) {
          if (tokens[close].text == "[") ++nesting;
          if (tokens[close].text.rfind("]", 0) == 0 && --nesting == 0) break;
        }
        if (close == tokens.size()) throw SongError(pos, "'[' without a matching ']'");
        std::string closing = tokens[close].text.substr(1);
        int count = 1;
        if (!closing.empty()) {
          if (closing[0] != '*') throw SongError(tokens[close].pos, "expected ']' or ']*N'");
          count = RequireInt(std::string_view(closing).substr(1), Offset(tokens[close].pos, 2), 1, 64, "repeat count");
        }
        std::vector<Token> inner(tokens.begin() + static_cast<long>(i) + 1, tokens.begin() + static_cast<long>(close));
        nest(pos);
        repeat(count, inner, transpose);
        i = close;
        continue;
      }
      if (text[0] == ']') throw SongError(pos, "']' without a matching '['");
      int count = SplitRepeat(text, pos);
      if (text[0] == '$') {
        std::size_t sign = text.find_first_of("+-", 1);
        std::string name = text.substr(1, sign == std::string::npos ? std::string::npos : sign - 1);
        int shift = 0;
        if (sign != std::string::npos) {
          shift = RequireInt(std::string_view(text).substr(sign + 1), Offset(pos, sign + 1), 0, 48, "transposition");
          if (text[sign] == '-') shift = -shift;
        }
        auto found = phrases_.find(name);
        if (found == phrases_.end()) throw SongError(pos, "unknown phrase '" + name + "'");
        nest(pos);
        repeat(count, found->second, transpose + shift);
        continue;
      }
      Cell cell = ParseCell(text, pos, transpose);
      for (int n = 0; n < count && !full(); ++n) out.push_back(cell);
    }
  }

  void ParsePattern() {
    const auto& header = lines_[current_];
    const Token& name = BlockName(header, "pattern");
    if (pattern_index_.count(name.text)) throw SongError(name.pos, "pattern '" + name.text + "' is defined twice");
    Pattern pattern;
    pattern.name = name.text;
    pattern.pos = name.pos;
    for (std::size_t i = 2; i < header.size(); ++i) {
      if (header[i].text.rfind("rows=", 0) != 0) throw SongError(header[i].pos, "expected rows=N after the pattern name");
      pattern.rows = RequireInt(std::string_view(header[i].text).substr(5), Offset(header[i].pos, 5), 1,
                                kRowsPerPattern, "rows");
    }
    Token keyword = header[0];
    std::array<std::vector<Token>, kChannels> tracks;
    std::array<bool, kChannels> given{};
    int channel = -1;
    for (const auto& line : BlockLines(keyword)) {
      std::size_t first = 0;
      const std::string& lead = line[0].text;
      if (lead.size() >= 2 && lead.back() == ':' && ToInt(std::string_view(lead).substr(0, lead.size() - 1))) {
        channel = RequireInt(std::string_view(lead).substr(0, lead.size() - 1), line[0].pos, 1, kChannels, "channel") - 1;
        if (given[static_cast<std::size_t>(channel)]) {
          throw SongError(line[0].pos, "channel " + std::to_string(channel + 1) + " is given twice in this pattern");
        }
        given[static_cast<std::size_t>(channel)] = true;
        first = 1;
      } else if (channel < 0) {
        throw SongError(line[0].pos, "a pattern line must start with a channel label 1: to 9:");
      }
      auto& track = tracks[static_cast<std::size_t>(channel)];
      track.insert(track.end(), line.begin() + static_cast<long>(first), line.end());
    }
    for (int ch = 0; ch < kChannels; ++ch) {
      auto& track = tracks[static_cast<std::size_t>(ch)];
      // A final "~" lets the track run past the pattern's end; the rest is dropped (echoes).
      bool cut = !track.empty() && track.back().text == "~";
      if (cut) track.pop_back();
      std::vector<Cell> cells;
      Expand(track, 0, cells);
      if (cut && cells.size() > static_cast<std::size_t>(pattern.rows)) cells.resize(static_cast<std::size_t>(pattern.rows));
      if (cells.size() > static_cast<std::size_t>(pattern.rows)) {
        throw SongError(cells[static_cast<std::size_t>(pattern.rows)].pos,
                        "channel " + std::to_string(ch + 1) + " has " + std::to_string(cells.size()) +
                            (cells.size() >= kExpandedRows ? " rows or more" : " rows") + "; pattern '" +
                            pattern.name + "' has " + std::to_string(pattern.rows));
      }
      for (std::size_t row = 0; row < cells.size(); ++row) pattern.cells[row][static_cast<std::size_t>(ch)] = cells[row];
    }
    if (pattern.rows < kRowsPerPattern) PlaceBreak(pattern);
    pattern_index_[pattern.name] = static_cast<int>(song_.patterns.size());
    song_.patterns.push_back(pattern);
  }

  // A shorter pattern ends with a break on its last row, in the first channel free for an effect.
  static void PlaceBreak(Pattern& pattern) {
    auto& last = pattern.cells[static_cast<std::size_t>(pattern.rows - 1)];
    for (Cell& cell : last) {
      if (cell.effect == 0 && !(cell.note & kNoteInstrument)) {
        cell.effect = kEffectBreak;
        return;
      }
    }
    throw SongError(pattern.pos, "pattern '" + pattern.name + "' has no channel free for the break on its last row");
  }

  void ParseOrder() {
    const auto& header = lines_[current_];
    if (!song_.order.empty() || song_.order_pos.line != 0) throw SongError(header[0].pos, "the order list is given twice");
    song_.order_pos = header[0].pos;
    std::vector<Token> tokens(header.begin() + 1, header.end());
    Token keyword = header[0];
    if (!tokens.empty() && tokens.back().text == "end") {
      tokens.pop_back();  // an order list on one line
      ++current_;
    } else {
      for (const auto& line : BlockLines(keyword)) tokens.insert(tokens.end(), line.begin(), line.end());
    }
    for (const Token& token : tokens) {
      if (token.text == "|") continue;
      if (token.text == "loop") {
        if (song_.loop_target >= 0) throw SongError(token.pos, "'loop' is given twice");
        song_.loop_target = static_cast<int>(song_.order.size());
        song_.loop_pos = token.pos;
        continue;
      }
      std::string text = token.text;
      int count = SplitRepeat(text, token.pos);
      auto found = pattern_index_.find(text);
      if (found == pattern_index_.end()) throw SongError(token.pos, "unknown pattern '" + text + "'");
      for (int n = 0; n < count; ++n) song_.order.push_back({found->second, token.pos});
    }
    if (song_.order.empty()) throw SongError(keyword.pos, "the order list is empty");
    if (song_.loop_target == static_cast<int>(song_.order.size())) {
      throw SongError(song_.loop_pos, "'loop' must be followed by the patterns it plays again");
    }
  }

  std::vector<std::vector<Token>> lines_;
  std::vector<std::string_view> raw_;
  std::size_t current_ = 0;
  Song song_;
  std::map<std::string, int> instrument_index_;
  std::map<std::string, int> pattern_index_;
  std::map<std::string, std::vector<Token>> phrases_;
  std::array<int, kChannels> start_instrument_{-1, -1, -1, -1, -1, -1, -1, -1, -1};
  SourcePos channels_pos_;
};

}  // namespace

Song ParseSong(std::string_view source) { return Parser(source).Parse(); }

}  // namespace songc
