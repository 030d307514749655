#include "tools/songc/cpp_embed.h"

#include <cctype>
#include <cstdio>

namespace songc {
namespace {

std::string CppString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 32 || u > 126) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

bool IsCppSymbol(const std::string& symbol) {
  if (symbol.empty() || std::isdigit(static_cast<unsigned char>(symbol[0]))) return false;
  for (char c : symbol) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

std::string EmbedAsCpp(std::span<const std::uint8_t> image, const std::string& symbol, const std::string& title,
                       const std::string& source_name) {
  std::string out;
  out += "// Made by songc from " + source_name + "; edit that file, not this one.\n";
  out += "#include \"music/songs/built_in_songs.h\"\n\n";
  out += "namespace music::built_in {\nnamespace {\n\nconst std::uint8_t kImage[" + std::to_string(image.size()) +
         "] = {";
  for (std::size_t i = 0; i < image.size(); ++i) {
    if (i % 16 == 0) out += "\n   ";
    out += " " + std::to_string(image[i]) + ",";
  }
  out += "\n};\n\n}  // namespace\n\n";
  out += "extern const SongImage " + symbol + ";\n";
  out += "const SongImage " + symbol + "{" + CppString(title) + ", kImage, sizeof kImage};\n\n";
  out += "}  // namespace music::built_in\n";
  return out;
}

}  // namespace songc
