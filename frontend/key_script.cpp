#include "frontend/key_script.h"

#include <charconv>

#include "frontend/keys.h"
#include "pc/cp437.h"

namespace frontend {
namespace {

bool ParseCount(std::string_view text, std::uint32_t& value) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

std::string Where(std::size_t position) { return " at position " + std::to_string(position + 1); }

}  // namespace

bool ParseKeyScript(std::string_view script, std::vector<ScriptItem>& items, std::string& error) {
  items.clear();
  std::size_t i = 0;
  while (i < script.size()) {
    const char c = script[i];
    if (c == '{' && i + 1 < script.size() && script[i + 1] == '{') {
      items.push_back({ScriptItem::Kind::Key, CharKey('{'), 0});
      i += 2;
      continue;
    }
    if (c == '}') {
      if (i + 1 < script.size() && script[i + 1] == '}') {
        items.push_back({ScriptItem::Kind::Key, CharKey('}'), 0});
        i += 2;
        continue;
      }
      error = "--keys: a lone '}'" + Where(i) + " (write }} for a brace)";
      return false;
    }
    if (c == '{') {
      const std::size_t close = script.find('}', i);
      if (close == std::string_view::npos) {
        error = "--keys: '{'" + Where(i) + " is never closed";
        return false;
      }
      const std::string_view body = script.substr(i + 1, close - i - 1);
      if (body == "dump") {
        items.push_back({ScriptItem::Kind::Dump, {}, 0});
      } else if (body.substr(0, 5) == "wait ") {
        std::uint32_t ms = 0;
        if (!ParseCount(body.substr(5), ms)) {
          error = "--keys: {" + std::string(body) + "}" + Where(i) + " needs a number of milliseconds";
          return false;
        }
        items.push_back({ScriptItem::Kind::Wait, {}, ms});
      } else {
        std::string_view name = body;
        std::uint32_t repeat = 1;
        if (const std::size_t star = body.find('*'); star != std::string_view::npos) {
          name = body.substr(0, star);
          if (!ParseCount(body.substr(star + 1), repeat)) {
            error = "--keys: {" + std::string(body) + "}" + Where(i) + " needs a repeat count after '*'";
            return false;
          }
        }
        const auto key = NamedKey(name);
        if (!key) {
          error = "--keys: unknown key {" + std::string(name) + "}" + Where(i);
          return false;
        }
        for (std::uint32_t n = 0; n < repeat; ++n) items.push_back({ScriptItem::Kind::Key, *key, 0});
      }
      i = close + 1;
      continue;
    }
    char32_t ch = 0;
    const std::size_t used = pc::DecodeUtf8(script.substr(i), ch);
    const auto byte = pc::UnicodeToCp437(ch);
    if (!byte && ch >= 0x20) {
      error = "--keys: the character" + Where(i) + " has no code in code page 437";
      return false;
    }
    items.push_back({ScriptItem::Kind::Key, CharKey(byte ? *byte : static_cast<std::uint8_t>(ch)), 0});
    i += used;
  }
  return true;
}

}  // namespace frontend
