// A fresh machine and console with keys fed one at a time, as a person types them; a
// read with no key left ends the run (124) so a test that waits too long fails at once.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string_view>
#include <vector>
#include <string>
#include <string_view>

#include "console/console.h"
#include "pc/frontend.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/runtime_stop.h"

namespace appform_test {

class TypedKeys : public pc::Frontend {
 public:
  void Add(pc::KeyPair key) { keys_.push_back(key); }
  void OnKeyLook(pc::Machine& machine) override {
    if (!keys_.empty() && machine.Keyboard().Empty()) {
      machine.Keyboard().Push(keys_.front());
      keys_.pop_front();
    }
  }
  void WaitForKey(pc::Machine& machine, pc::Nanos deadline, bool blocking) override {
    if (blocking && keys_.empty()) throw pc::ProgramExit{124, 0};
    machine.GetClock().SleepUntil(deadline);
  }
  bool Empty() const { return keys_.empty(); }

 private:
  std::deque<pc::KeyPair> keys_;
};

inline constexpr pc::KeyPair kEnter{13, 28}, kEscape{27, 1}, kTab{9, 15}, kBackspace{8, 14}, kCtrlY{25, 21};
inline pc::KeyPair Extended(std::uint8_t scan) { return {0, scan}; }
inline constexpr std::uint8_t kLeft = 75, kRight = 77, kHome = 71, kEnd = 79, kIns = 82, kDel = 83, kUp = 72,
                              kPgUp = 73, kDown = 80, kPgDn = 81, kF1 = 59, kF10 = 68;

struct Rig {
  Rig() { machine->SetFrontend(&keys); }
  ~Rig() { machine->SetFrontend(nullptr); }
  void Type(std::string_view text) {
    for (const char c : text) keys.Add({static_cast<std::uint8_t>(c), 0});
  }
  void Key(pc::KeyPair key) { keys.Add(key); }
  // The characters of count cells from screen (column, row).
  std::string Chars(int column, int row, int count) const {
    std::string out;
    for (int k = 0; k < count; ++k) out += static_cast<char>(machine->Video()[(row - 1) * 160 + (column + k - 1) * 2]);
    return out;
  }
  std::uint8_t Attribute(int column, int row) const { return machine->Video()[(row - 1) * 160 + (column - 1) * 2 + 1]; }

  std::unique_ptr<pc::Machine> machine = pc::Machine::Virtual();
  console::Console con{*machine};
  TypedKeys keys;
};

// Typed text as key pairs, and key lists joined with +.
inline std::vector<pc::KeyPair> Text(std::string_view text) {
  std::vector<pc::KeyPair> keys;
  for (const char c : text) keys.push_back({static_cast<std::uint8_t>(c), 0});
  return keys;
}
inline std::vector<pc::KeyPair> operator+(std::vector<pc::KeyPair> a, const std::vector<pc::KeyPair>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace appform_test
