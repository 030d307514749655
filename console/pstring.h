// A length-prefixed string of fixed capacity, as the programs keep their names, masks
// and answers: assigning a longer text keeps its first N characters.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

template <std::size_t N>
class PString {
  static_assert(N >= 1 && N <= 255, "a length byte holds at most 255");

 public:
  PString() = default;
  PString(std::string_view text) { Assign(text); }  // NOLINT: converting on purpose
  PString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }

  void Assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(std::min(text.size(), N));
    std::copy_n(text.data(), length_, chars_.data());
  }
  void Append(std::string_view text) {
    const std::size_t take = std::min(text.size(), N - length_);
    std::copy_n(text.data(), take, chars_.data() + length_);
    length_ = static_cast<std::uint8_t>(length_ + take);
  }
  void Append(char c) { Append(std::string_view(&c, 1)); }
  void Clear() { length_ = 0; }

  static constexpr std::size_t Capacity() { return N; }
  std::size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  std::string_view View() const { return {chars_.data(), length_}; }
  std::string Str() const { return std::string(View()); }
  operator std::string_view() const { return View(); }  // NOLINT
  // Characters count from 1, as in the programs' own descriptions.
  char At(std::size_t position) const { return chars_[position - 1]; }
  char& At(std::size_t position) { return chars_[position - 1]; }

  bool operator==(std::string_view other) const { return View() == other; }

 private:
  std::uint8_t length_ = 0;
  std::array<char, N> chars_{};
};

}  // namespace console
