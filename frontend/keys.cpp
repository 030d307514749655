#include "frontend/keys.h"

#include <array>
#include <cctype>
#include <string>

namespace frontend {
namespace {

struct NamedEntry {
  std::string_view name;
  Key key;
};

constexpr std::array<NamedEntry, 25> kNames = {{
    {"Enter", Key::Enter}, {"Esc", Key::Esc},   {"Tab", Key::Tab},     {"Bksp", Key::Bksp},
    {"Space", Key::Space}, {"Up", Key::Up},     {"Down", Key::Down},   {"Left", Key::Left},
    {"Right", Key::Right}, {"Home", Key::Home}, {"End", Key::End},     {"PgUp", Key::PgUp},
    {"PgDn", Key::PgDn},   {"Ins", Key::Ins},   {"Del", Key::Del},     {"F1", Key::F1},
    {"F2", Key::F2},       {"F3", Key::F3},     {"F4", Key::F4},       {"F5", Key::F5},
    {"F6", Key::F6},       {"F7", Key::F7},     {"F8", Key::F8},       {"F9", Key::F9},
    {"F10", Key::F10},
}};

// US set-1 scan codes of the letter keys A-Z.
constexpr std::array<std::uint8_t, 26> kLetterScan = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Scan code of the key that types an ASCII punctuation or digit character (shifted or not).
std::uint8_t PunctuationScan(std::uint8_t ch) {
  static constexpr std::string_view kPlain = "1234567890-=";
  static constexpr std::string_view kShifted = "!@#$%^&*()_+";
  if (auto i = kPlain.find(static_cast<char>(ch)); i != std::string_view::npos) return static_cast<std::uint8_t>(0x02 + i);
  if (auto i = kShifted.find(static_cast<char>(ch)); i != std::string_view::npos) return static_cast<std::uint8_t>(0x02 + i);
  switch (ch) {
    case '[': case '{': return 0x1A;
    case ']': case '}': return 0x1B;
    case ';': case ':': return 0x27;
    case '\'': case '"': return 0x28;
    case '`': case '~': return 0x29;
    case '\\': case '|': return 0x2B;
    case ',': case '<': return 0x33;
    case '.': case '>': return 0x34;
    case '/': case '?': return 0x35;
    case ' ': return 0x39;
    default: return 0;
  }
}

}  // namespace

pc::KeyPair BiosKey(Key key) {
  switch (key) {
    case Key::Enter: return {0x0D, 0x1C};
    case Key::Esc: return {0x1B, 0x01};
    case Key::Tab: return {0x09, 0x0F};
    case Key::Bksp: return {0x08, 0x0E};
    case Key::Space: return {0x20, 0x39};
    case Key::Up: return {0, 72};
    case Key::Down: return {0, 80};
    case Key::Left: return {0, 75};
    case Key::Right: return {0, 77};
    case Key::Home: return {0, 71};
    case Key::End: return {0, 79};
    case Key::PgUp: return {0, 73};
    case Key::PgDn: return {0, 81};
    case Key::Ins: return {0, 82};
    case Key::Del: return {0, 83};
    default: break;
  }
  const int f = static_cast<int>(key) - static_cast<int>(Key::F1);
  return {0, static_cast<std::uint8_t>(59 + f)};
}

pc::KeyPair CharKey(std::uint8_t ch) {
  switch (ch) {
    case 8: return BiosKey(Key::Bksp);
    case 9: return BiosKey(Key::Tab);
    case 13: return BiosKey(Key::Enter);
    case 27: return BiosKey(Key::Esc);
    default: break;
  }
  if (ch >= 1 && ch <= 26) return {ch, kLetterScan[ch - 1]};
  if (std::isalpha(ch) && ch < 0x80) return {ch, kLetterScan[std::toupper(ch) - 'A']};
  if (ch < 0x80) return {ch, PunctuationScan(ch)};
  return {ch, 0};  // typed through a code page, no key of its own
}

std::optional<pc::KeyPair> AltKey(char c) {
  const auto u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
  if (u >= 'A' && u <= 'Z') return pc::KeyPair{0, kLetterScan[u - 'A']};
  if (u >= '1' && u <= '9') return pc::KeyPair{0, static_cast<std::uint8_t>(0x78 + (u - '1'))};
  if (u == '0') return pc::KeyPair{0, 0x81};
  return std::nullopt;
}

std::optional<pc::KeyPair> CtrlKey(char c) {
  const auto u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
  if (u < 'A' || u > 'Z') return std::nullopt;
  return pc::KeyPair{static_cast<std::uint8_t>(u - 'A' + 1), kLetterScan[u - 'A']};
}

std::optional<pc::KeyPair> NamedKey(std::string_view name) {
  for (const auto& entry : kNames) {
    if (entry.name == name) return BiosKey(entry.key);
  }
  if (name.size() == 5 && name.substr(0, 4) == "Alt-") return AltKey(name[4]);
  if (name.size() == 6 && name.substr(0, 5) == "Ctrl-") return CtrlKey(name[5]);
  return std::nullopt;
}

}  // namespace frontend
