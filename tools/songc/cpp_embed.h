// Writes a C++ source that builds a module image into a program as a music::SongImage.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace songc {

// `symbol` becomes music::built_in::<symbol>; `title` is the song's name.
std::string EmbedAsCpp(std::span<const std::uint8_t> image, const std::string& symbol, const std::string& title,
                       const std::string& source_name);

// True when `symbol` can name a C++ variable.
bool IsCppSymbol(const std::string& symbol);

}  // namespace songc
