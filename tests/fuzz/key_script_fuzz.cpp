// libs: vorla_frontend
// seeds: tests/fuzz/seeds/key_script/*
// dict: key_script.dict
//
// Any bytes as a --keys script. A script is read or refused with a message that names a
// position inside it; a script that is read stays within the limits, and the headless
// frontend types its keys in order, repeats one by one (keys typed by {at N} straight
// into the buffer may be lost when it is full, as on a PC; no other key is).
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/headless.h"
#include "frontend/key_script.h"
#include "pc/machine.h"
#include "pc/runtime_stop.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using frontend::ScriptItem;

constexpr std::size_t kKeysTyped = 300;      // keys read back per script
constexpr std::uint64_t kWalkedMs = 60'000;  // scripts that wait longer are only read

void CheckRefusal(const std::string& error, std::size_t size) {
  FUZZ_CHECK(error.starts_with("--keys: "));
  const std::size_t at = error.rfind(" at position ");  // the item quoted before it may hold the words too
  FUZZ_CHECK(at != std::string::npos);
  const char* digits = error.data() + at + 13;
  std::size_t position = 0;
  const auto [end, ec] = std::from_chars(digits, error.data() + error.size(), position);
  FUZZ_CHECK(ec == std::errc() && end != digits);
  FUZZ_CHECK(position >= 1 && position <= size);
}

// One key the script types, and whether it may be lost: a key {at N} types goes straight
// into the BIOS buffer, which drops what does not fit, as a PC's does.
struct Typed {
  pc::KeyPair key;
  bool may_be_lost;
};

void TypeAll(const std::vector<ScriptItem>& items) {
  // The keys the script types, up to one more than are read back; of a key typed by
  // {at N} no more copies than the buffer holds can come.
  std::vector<Typed> expected;
  std::size_t sure = 0;
  std::uint64_t waits = 0, latest_at = 0;
  bool timed = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ScriptItem& item = items[i];
    if (item.kind == ScriptItem::Kind::Key) {
      FUZZ_CHECK(item.count >= 1 && item.count <= frontend::kMaxKeyRepeat);
      const bool after_at = i > 0 && items[i - 1].kind == ScriptItem::Kind::At;
      const std::uint32_t can_come = after_at ? std::min<std::uint32_t>(item.count, pc::BiosKeyboard::kCapacity) : item.count;
      for (std::uint32_t n = 0; n < can_come && sure <= kKeysTyped; ++n) {
        expected.push_back({item.key, after_at});
        if (!after_at) ++sure;
      }
    } else if (item.kind == ScriptItem::Kind::Wait || item.kind == ScriptItem::Kind::At) {
      FUZZ_CHECK(item.ms <= frontend::kMaxWaitMs);
      if (item.kind == ScriptItem::Kind::Wait) waits += item.ms;
      if (item.kind == ScriptItem::Kind::At) latest_at = std::max<std::uint64_t>(latest_at, item.ms), timed = true;
    }
  }
  if (waits > kWalkedMs || latest_at > kWalkedMs) return;
  auto machine = pc::Machine::Virtual();
  frontend::HeadlessFrontend headless(items, "", "key_script_fuzz");
  machine->SetFrontend(&headless);
  if (!timed) {
    for (std::size_t i = 0; i < expected.size() && i < kKeysTyped; ++i) FUZZ_CHECK(machine->ReadKey() == expected[i].key);
    machine->SetFrontend(nullptr);
    return;
  }
  // The keys come in the script's order, only keys typed by {at N} may be missing, and
  // every other key comes: the keys read are the expected ones with some of those left
  // out (matched over all ways of leaving them out, as equal keys make it ambiguous).
  std::vector<pc::KeyPair> got;
  bool ended = false;
  while (got.size() < kKeysTyped && !ended) {
    try {
      got.push_back(machine->ReadKey());
    } catch (const pc::ProgramExit&) {
      ended = true;  // the script is used up
    }
  }
  // reach[j]: the keys read so far are the first j expected ones, less some lost ones.
  std::vector<char> reach(expected.size() + 1, 0), after(expected.size() + 1, 0);
  reach[0] = 1;
  for (std::size_t j = 0; j < expected.size(); ++j) reach[j + 1] = reach[j] && expected[j].may_be_lost;
  for (const pc::KeyPair& key : got) {
    std::fill(after.begin(), after.end(), 0);
    for (std::size_t j = 0; j < expected.size(); ++j) {
      if (reach[j] && expected[j].key == key) after[j + 1] = 1;
      if (after[j] && expected[j].may_be_lost) after[j + 1] = 1;
    }
    reach.swap(after);
  }
  // When the script ended, all it typed has come or was lost; else the keys read so far
  // only need to begin the expected ones.
  FUZZ_CHECK(ended ? reach[expected.size()] != 0 : std::find(reach.begin(), reach.end(), 1) != reach.end());
  machine->SetFrontend(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptItem> items;
  std::string error;
  if (frontend::ParseKeyScript(script, items, error)) {
    TypeAll(items);
  } else {
    CheckRefusal(error, size);
  }
  return 0;
}
