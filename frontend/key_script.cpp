#include "frontend/key_script.h"

#include <algorithm>
#include <charconv>

#include "frontend/keys.h"
#include "pc/cp437.h"

namespace frontend {
namespace {

using Kind = ScriptItem::Kind;

// Items written {word N}: the word, what N counts and how many of it are allowed.
struct NumberedItem {
  std::string_view word;
  const char* unit;
  std::uint32_t limit;
  Kind kind;
};
constexpr NumberedItem kNumberedItems[] = {
    {"wait", "milliseconds", kMaxWaitMs, Kind::Wait},
    {"at", "milliseconds", kMaxWaitMs, Kind::At},
};

// Items written {word}.
struct PlainItem {
  std::string_view word;
  Kind kind;
};
constexpr PlainItem kPlainItems[] = {
    {"dump", Kind::Dump},
};

enum class Number { Ok, Missing, TooLarge };

// Decimal digits only; anything else (signs, blanks, nothing at all) is no number.
Number ParseNumber(std::string_view text, std::uint32_t limit, std::uint32_t& value) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return Number::Missing;
  std::uint64_t wide = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), wide);
  if (end != text.data() + text.size()) return Number::Missing;
  if (ec == std::errc::result_out_of_range || wide > limit) return Number::TooLarge;
  value = static_cast<std::uint32_t>(wide);
  return Number::Ok;
}

std::string Where(std::size_t position) { return " at position " + std::to_string(position + 1); }

// The item as written, cut short when it is long, for messages.
std::string Quoted(std::string_view body) {
  constexpr std::size_t kShown = 40;
  if (body.size() <= kShown) return "{" + std::string(body) + "}";
  return "{" + std::string(body.substr(0, kShown)) + "...}";
}

class ScriptParser {
 public:
  ScriptParser(std::vector<ScriptItem>& items, std::string& error) : items_(items), error_(error) {}

  // One {...} item whose text between the braces is body, starting at position.
  bool Braced(std::string_view body, std::size_t position) {
    for (const PlainItem& plain : kPlainItems) {
      if (body == plain.word) {
        items_.push_back(ScriptItem::Marker(plain.kind));
        return true;
      }
    }
    for (const NumberedItem& numbered : kNumberedItems) {
      const std::size_t length = numbered.word.size();
      if (body.starts_with(numbered.word) && (body.size() == length || body[length] == ' ')) {
        return Numbered(numbered, body, position);
      }
    }
    return Repeated(body, position);
  }

  bool Fail(std::string message) {
    error_ = "--keys: " + std::move(message);
    return false;
  }

 private:
  bool Numbered(const NumberedItem& numbered, std::string_view body, std::size_t position) {
    std::uint32_t value = 0;
    const std::string_view number = body.substr(std::min(body.size(), numbered.word.size() + 1));
    switch (ParseNumber(number, numbered.limit, value)) {
      case Number::Missing:
        return Fail(Quoted(body) + Where(position) + " needs a number of " + numbered.unit);
      case Number::TooLarge:
        return Fail(Quoted(body) + Where(position) + ": at most " + std::to_string(numbered.limit) + " " +
                    numbered.unit);
      case Number::Ok: break;
    }
    items_.push_back(ScriptItem::Timed(numbered.kind, value));
    return true;
  }

  // {Name} or {Name*N}.
  bool Repeated(std::string_view body, std::size_t position) {
    std::string_view name = body;
    std::uint32_t count = 1;
    if (const std::size_t star = body.find('*'); star != std::string_view::npos) {
      name = body.substr(0, star);
      switch (ParseNumber(body.substr(star + 1), kMaxKeyRepeat, count)) {
        case Number::Missing: return Fail(Quoted(body) + Where(position) + " needs a repeat count after '*'");
        case Number::TooLarge:
          return Fail(Quoted(body) + Where(position) + ": at most " + std::to_string(kMaxKeyRepeat) + " repeats");
        case Number::Ok: break;
      }
    }
    const auto key = NamedKey(name);
    if (!key) return Fail("unknown key " + Quoted(name) + Where(position));
    if (count > 0) items_.push_back(ScriptItem::Typed(*key, count));
    return true;
  }

  std::vector<ScriptItem>& items_;
  std::string& error_;
};

}  // namespace

bool ParseKeyScript(std::string_view script, std::vector<ScriptItem>& items, std::string& error) {
  items.clear();
  ScriptParser parser(items, error);
  std::size_t i = 0;
  while (i < script.size()) {
    const char c = script[i];
    const bool doubled = i + 1 < script.size() && script[i + 1] == c;
    if ((c == '{' || c == '}') && doubled) {
      items.push_back(ScriptItem::Typed(CharKey(static_cast<std::uint8_t>(c))));
      i += 2;
      continue;
    }
    if (c == '}') return parser.Fail("a lone '}'" + Where(i) + " (write }} for a brace)");
    if (c == '{') {
      const std::size_t close = script.find('}', i);
      if (close == std::string_view::npos) return parser.Fail("'{'" + Where(i) + " is never closed");
      if (!parser.Braced(script.substr(i + 1, close - i - 1), i)) return false;
      i = close + 1;
      continue;
    }
    char32_t ch = 0;
    const std::size_t used = pc::DecodeUtf8(script.substr(i), ch);
    const auto byte = pc::UnicodeToCp437(ch);
    if (!byte && ch >= 0x20) return parser.Fail("the character" + Where(i) + " has no code in code page 437");
    items.push_back(ScriptItem::Typed(CharKey(byte ? *byte : static_cast<std::uint8_t>(ch))));
    i += used;
  }
  return true;
}

}  // namespace frontend
