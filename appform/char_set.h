// The sets of character codes a field accepts: 256 bits, bit (n mod 8) of byte (n div 8)
// for code n.
#pragma once
#include <array>
#include <cstdint>

namespace appform {

class CharSet {
 public:
  constexpr CharSet() = default;
  // Codes first..last, both included.
  static constexpr CharSet Range(std::uint8_t first, std::uint8_t last) {
    CharSet set;
    for (int code = first; code <= last; ++code) set.Add(static_cast<std::uint8_t>(code));
    return set;
  }
  constexpr void Add(std::uint8_t code) {
    bits_[code / 8] = static_cast<std::uint8_t>(bits_[code / 8] | 1u << (code % 8));
  }
  constexpr bool Contains(std::uint8_t code) const { return (bits_[code / 8] >> (code % 8) & 1u) != 0; }
  constexpr const std::array<std::uint8_t, 32>& Bytes() const { return bits_; }

 private:
  std::array<std::uint8_t, 32> bits_{};
};

// Names, addresses and free text: codes 32-255.
inline constexpr CharSet PrintableChars = CharSet::Range(32, 255);
// "A" to "z" in code order, so [ \ ] ^ _ and ` are members too.
inline constexpr CharSet LetterChars = CharSet::Range(65, 122);
// "0" to "9".
inline constexpr CharSet DigitChars = CharSet::Range(48, 57);

}  // namespace appform
