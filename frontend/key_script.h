// The key script of headless runs: literal characters, {Name} keys, {Name*N} repeats,
// {wait N} (N ms of virtual time before the next key), {dump}, and {{ / }} for braces.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"

namespace frontend {

struct ScriptItem {
  enum class Kind { Key, Wait, Dump } kind = Kind::Key;
  pc::KeyPair key;       // Kind::Key
  std::uint32_t ms = 0;  // Kind::Wait
};

// False with a message naming the position for a script that cannot be read.
bool ParseKeyScript(std::string_view script, std::vector<ScriptItem>& items, std::string& error);

}  // namespace frontend
