// libs: vorla_frontend
// seeds: tests/fuzz/seeds/key_script/*
// dict: key_script.dict
//
// Any bytes as a --keys script. A script is read or refused with a message that names a
// position inside it; a script that is read stays within the limits, and the headless
// frontend types its keys in order, repeats one by one.
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/headless.h"
#include "frontend/key_script.h"
#include "pc/machine.h"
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

void TypeAll(const std::vector<ScriptItem>& items) {
  std::vector<pc::KeyPair> expected;
  std::uint64_t waits = 0;
  for (const ScriptItem& item : items) {
    if (item.kind == ScriptItem::Kind::Key) {
      FUZZ_CHECK(item.count >= 1 && item.count <= frontend::kMaxKeyRepeat);
      for (std::uint32_t n = 0; n < item.count && expected.size() < kKeysTyped; ++n) expected.push_back(item.key);
    } else if (item.kind == ScriptItem::Kind::Wait) {
      FUZZ_CHECK(item.ms <= frontend::kMaxWaitMs);
      waits += item.ms;
    }
  }
  if (waits > kWalkedMs) return;
  auto machine = pc::Machine::Virtual();
  frontend::HeadlessFrontend headless(items, "", "key_script_fuzz");
  machine->SetFrontend(&headless);
  for (const pc::KeyPair& key : expected) FUZZ_CHECK(machine->ReadKey() == key);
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
