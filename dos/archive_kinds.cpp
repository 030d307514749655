/*
 * Tells an archive by its name's ending alone, tried against a fixed list until one fits.
 */
#include "dos/archive_kinds.h"

#include <array>

namespace dos {
namespace {

// Keep these in lower case: EndsWithNoCase lowers the name's letters but not the ending's, so
// ".ZIP" here would match nothing.
constexpr std::array<std::string_view, 13> kArchiveEndings = {
    ".zip", ".lzh", ".lha", ".rar", ".7z", ".tar", ".tgz", ".tar.gz", ".tbz", ".tbz2", ".tar.bz2", ".txz", ".tar.xz",
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool EndsWithNoCase(std::string_view name, std::string_view ending) {
  if (name.size() <= ending.size()) return false;  // ".zip" alone is a hidden name, not an archive
  std::string_view tail = name.substr(name.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i) {
    if (Lower(tail[i]) != ending[i]) return false;
  }
  return true;
}

}  // namespace

bool IsArchiveName(std::string_view name) {
  for (std::string_view ending : kArchiveEndings) {
    if (EndsWithNoCase(name, ending)) return true;
  }
  return false;
}

}  // namespace dos
