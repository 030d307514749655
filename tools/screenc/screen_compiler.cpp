#include "tools/screenc/screen_compiler.h"

#include <algorithm>
#include <cctype>

#include "ansi/ansi_interpreter.h"
#include "ansi/text_feed.h"
#include "console/console.h"
#include "pc/machine.h"

namespace screenc {
namespace {

// Line and column (both from 1) of a byte offset; lines end at CR, as the viewer reads them.
ScreenError ErrorAt(std::span<const std::uint8_t> source, std::size_t offset, std::string message) {
  ScreenError error;
  error.line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset && i < source.size(); ++i) {
    if (source[i] == 13) {
      ++error.line;
      line_start = i + 1;
      if (i + 1 < source.size() && source[i + 1] == 10) ++line_start, ++i;
    }
  }
  error.column = static_cast<int>(offset - std::min(offset, line_start)) + 1;
  error.message = std::move(message);
  return error;
}

bool DrawnBelowDepth(const std::uint8_t* video) {
  const std::uint8_t* begin = video + kCellBytes;
  const std::uint8_t* end = video + pc::kVideoBytes;
  return std::any_of(begin, end, [](std::uint8_t b) { return b != 0; });
}

void PutWord(std::vector<std::uint8_t>& out, std::uint16_t word) {
  out.push_back(static_cast<std::uint8_t>(word));
  out.push_back(static_cast<std::uint8_t>(word >> 8));
}

// Draws the source on a fresh machine, stopping at the first token after which the
// picture goes on past video memory or has cells below the depth. Looking at video memory
// costs, so unless every_token is set it looks only once the picture is taller than the
// depth; the caller draws again with every_token where cells reached below the depth
// without that (an erase to the end of a line on a row that line breaks alone reached).
CompiledScreen Draw(std::span<const std::uint8_t> source, bool every_token, std::unique_ptr<pc::Machine>& machine) {
  machine = pc::Machine::Virtual();
  console::Console con(*machine);
  ansi::AnsiInterpreter ansi(con);
  // The state the viewer draws a picture from: a black surface, light grey on black.
  std::fill_n(machine->Video(), pc::kVideoBytes, std::uint8_t{0});
  con.TextAttribute = 0x07;
  ansi.VirtualHeight = 0;
  ansi.AnsiSetCursor(1, 1);

  CompiledScreen result;
  ansi::MemoryText text(source);
  ansi::FeedText(ansi, text, [&] {
    if (!result.ok || (!every_token && ansi.VirtualHeight <= kDepth)) return;
    const std::size_t at = text.Position() == 0 ? 0 : text.Position() - 1;
    if (ansi.VirtualHeight > 204) {
      result.ok = false;
      result.error = ErrorAt(source, at, "the picture goes on past row 204; a screen has " +
                                             std::to_string(kDepth) + " rows");
    } else if (DrawnBelowDepth(machine->Video())) {
      result.ok = false;
      result.error = ErrorAt(source, at, "drawn below row " + std::to_string(kDepth) + "; a screen has " +
                                             std::to_string(kDepth) + " rows");
    }
  });
  result.rows = ansi.VirtualHeight;
  return result;
}

}  // namespace

CompiledScreen CompileScreen(std::span<const std::uint8_t> source, bool headerless) {
  std::unique_ptr<pc::Machine> machine;
  CompiledScreen result = Draw(source, false, machine);
  if (result.ok && DrawnBelowDepth(machine->Video())) result = Draw(source, true, machine);
  if (!result.ok) return result;

  if (!headerless) {
    PutWord(result.bytes, kWidth);
    PutWord(result.bytes, kDepth);
    PutWord(result.bytes, static_cast<std::uint16_t>(kCellBytes));
  }
  result.bytes.insert(result.bytes.end(), machine->Video(), machine->Video() + kCellBytes);
  return result;
}

bool IsCppName(const std::string& name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

std::string EmbedScreenAsCpp(std::span<const std::uint8_t> bytes, const std::string& name,
                             const std::string& source_name) {
  static const char kHex[] = "0123456789abcdef";
  const std::string size = std::to_string(bytes.size());
  std::string out;
  out.reserve(bytes.size() * 6 + 512);
  out += "// Made by screenc from " + source_name + "; edit that file, not this one.\n";
  out += "#include <array>\n#include <cstdint>\n\nnamespace art {\n\n";
  out += "extern const std::array<std::uint8_t, " + size + "> " + name + ";\n";
  out += "const std::array<std::uint8_t, " + size + "> " + name + " = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out += "\n   ";
    out += " 0x";
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
    out += ',';
  }
  out += "\n};\n\n}  // namespace art\n";
  return out;
}

}  // namespace screenc
