#include "console/text_out.h"

namespace console {

PString<255> RightChars(std::string_view text, std::int8_t n) {
  if (text.empty() || n <= 0) return {};
  const auto count = static_cast<std::size_t>(n);
  if (count >= text.size()) return text;
  return text.substr(text.size() - count);
}

}  // namespace console
