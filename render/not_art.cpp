/*
 * Names the kind of a file that is plainly something other than art by comparing its first bytes
 * with a table of known signatures.
 */
#include "render/not_art.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace render {

std::string WhatElseItIs(std::span<const std::uint8_t> bytes) {
  struct Signature {
    std::string_view start;
    const char* what;
  };
  // Two of the literals are split because a hex escape takes in every hex digit after it:
  // "\x7FELF" would swallow the E.
  static const Signature kSignatures[] = {
      {"\x89PNG\r\n\x1a\n", "a PNG picture"},   {"GIF87a", "a GIF picture"},
      {"GIF89a", "a GIF picture"},              {"\xFF\xD8\xFF", "a JPEG picture"},
      {"PK\x03\x04", "a ZIP archive"},          {"PK\x05\x06", "a ZIP archive"},
      {"Rar!\x1a\x07", "a RAR archive"},        {"7z\xBC\xAF\x27\x1C", "a 7-Zip archive"},
      {"\x1F\x8B", "a gzip file"},              {"\xFD" "7zXZ", "an xz file"},
      {"\x7F" "ELF", "a Linux program"},        {"%PDF-", "a PDF document"},
      {"RIFF", "a RIFF file (sound or video)"}, {"ID3", "an MP3 file"},
  };
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // An input shorter than a signature cannot match it, so empty input passes through to the empty
  // result.
  for (const Signature& s : kSignatures) {
    if (text.starts_with(s.start)) return s.what;
  }
  // "MZ" may begin a line of text; a DOS program also has NUL bytes in its header.
  if (text.starts_with("MZ") && text.substr(0, 64).find('\0') != std::string_view::npos) return "a DOS program";
  return {};
}

}  // namespace render
