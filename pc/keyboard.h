// The BIOS keyboard buffer: (character, scan code) pairs, 15 keys deep like the BIOS's.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

struct KeyPair {
  std::uint8_t ch = 0;    // character code; 0 for an extended key
  std::uint8_t scan = 0;  // scan code
  bool operator==(const KeyPair&) const = default;
};

class BiosKeyboard {
 public:
  static constexpr std::size_t kCapacity = 15;

  // False (and the key is dropped) when the buffer is full, as the BIOS does.
  bool Push(KeyPair key);
  bool Empty() const { return count_ == 0; }
  std::size_t Size() const { return count_; }
  KeyPair Peek() const { return keys_[head_]; }
  KeyPair Pop();
  void Clear() { head_ = count_ = 0; }

 private:
  std::array<KeyPair, kCapacity> keys_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace pc
