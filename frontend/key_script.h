// The key script of headless runs: literal characters, {Name} keys, {Name*N} repeats,
// {wait N} (N ms of virtual time before the next key), {at N} (the next key typed N ms
// after the start whether or not the program looks), {dump}, and {{ / }} for braces.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"

namespace frontend {

// A repeat is kept as a count, never as copies, so a script stays as small as its text;
// the limits keep a slip of the finger from running for days.
inline constexpr std::uint32_t kMaxKeyRepeat = 100'000;
inline constexpr std::uint32_t kMaxWaitMs = 3'600'000;  // one hour of virtual time

struct ScriptItem {
  enum class Kind { Key, Wait, At, Dump } kind = Kind::Key;
  pc::KeyPair key;          // Kind::Key
  std::uint32_t count = 1;  // Kind::Key: typed this many times in a row (at least 1)
  std::uint32_t ms = 0;     // Kind::Wait: a time span; Kind::At: since the start

  static ScriptItem Typed(pc::KeyPair key, std::uint32_t count = 1) { return {Kind::Key, key, count, 0}; }
  static ScriptItem Timed(Kind kind, std::uint32_t ms) { return {kind, {}, 1, ms}; }
  static ScriptItem Marker(Kind kind) { return {kind, {}, 1, 0}; }
};

// False with a message naming the position for a script that cannot be read.
bool ParseKeyScript(std::string_view script, std::vector<ScriptItem>& items, std::string& error);

}  // namespace frontend
