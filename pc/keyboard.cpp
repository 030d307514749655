#include "pc/keyboard.h"

namespace pc {

bool BiosKeyboard::Push(KeyPair key) {
  if (count_ == kCapacity) return false;
  keys_[(head_ + count_) % kCapacity] = key;
  ++count_;
  return true;
}

KeyPair BiosKeyboard::Pop() {
  if (count_ == 0) return {};
  const KeyPair key = keys_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

}  // namespace pc
