#include "console/pipe_text.h"

#include <algorithm>

namespace console {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<std::uint8_t> ReadPipeNumber(std::string_view digits) {
  std::size_t i = 0;
  while (i < digits.size() && digits[i] == ' ') ++i;
  bool negative = false;
  if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) {
    negative = digits[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < digits.size() && digits[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == digits.size()) return std::nullopt;  // no digits at all
  long value = 0;
  for (; i < digits.size(); ++i) {
    const int d = HexDigit(digits[i]);
    if (d < 0 || d >= base) return std::nullopt;
    value = value * base + d;
  }
  if (negative) value = -value;
  return static_cast<std::uint8_t>(value & 0xFF);
}

void WritePipeText(Console& console, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '|') {
      // Plain text up to the next code goes out in one console write.
      const std::size_t end = std::min(text.find('|', i), text.size());
      console.ConsoleWrite(text.substr(i, end - i));
      i = end;
      continue;
    }
    const std::string_view code = text.substr(i + 1, 2);
    if (const std::optional<std::uint8_t> v = ReadPipeNumber(code)) {
      if (*v <= 15) {
        console.SetTextColor(*v);
      } else if (*v <= 22) {
        console.SetTextBackground(static_cast<std::uint8_t>(*v - 16));
      }
    }
    i += 3;  // a code is three characters whether or not it selected a colour
  }
}

void WritePipeLine(Console& console, std::string_view text) {
  WritePipeText(console, text);
  console.ConsoleWriteLine();
}

}  // namespace console
