#include "render/art_picture.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "console/console.h"
#include "pc/machine.h"

namespace render {

ansi::LineEnds DetectLineEnds(std::span<const std::uint8_t> bytes) {
  const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{26});
  const bool has_cr = std::find(bytes.begin(), end, std::uint8_t{13}) != end;
  const bool has_lf = std::find(bytes.begin(), end, std::uint8_t{10}) != end;
  return !has_cr && has_lf ? ansi::LineEnds::Unix : ansi::LineEnds::Dos;
}

CellPicture DrawArt(std::span<const std::uint8_t> bytes, const DrawRequest& request) {
  // The machine gives the interpreter its console: the attribute, and the bell's tone
  // and wait, which pass at once on virtual time.
  std::unique_ptr<pc::Machine> machine = pc::Machine::Virtual();
  console::Console con(*machine);
  con.TextAttribute = 0x07;
  ansi::MemoryText text(bytes, request.line_ends);
  CellPicture picture;
  if (request.as_viewer) {
    std::fill_n(machine->Video(), pc::kVideoBytes, std::uint8_t{0});
    ansi::AnsiInterpreter ansi(con);
    ansi.VirtualHeight = 0;
    ansi.AnsiSetCursor(1, 1);
    ansi::FeedText(ansi, text);
    picture.drawn_rows_ = ansi.VirtualHeight;
    picture.rows_ = std::clamp<int>(ansi.VirtualHeight, kScreenRows, kViewerRows);
    picture.cells_.reset(static_cast<std::uint8_t*>(std::malloc(pc::kVideoBytes)));
    if (!picture.cells_) throw std::bad_alloc();
    std::memcpy(picture.cells_.get(), machine->Video(), pc::kVideoBytes);
  } else {
    // Zeroed pages straight from the system: only the rows drawn ever take memory.
    constexpr std::size_t kBytes = static_cast<std::size_t>(kTallRows) * 160;
    picture.cells_.reset(static_cast<std::uint8_t*>(std::calloc(kBytes, 1)));
    if (!picture.cells_) throw std::bad_alloc();
    ansi::AnsiInterpreter ansi(con, ansi::Surface{picture.cells_.get(), static_cast<std::int32_t>(kBytes), 0xFFFF});
    ansi.VirtualHeight = 0;
    ansi.AnsiSetCursor(1, 1);
    ansi::FeedText(ansi, text, [] {}, kTallFeedLimit);
    picture.drawn_rows_ = ansi.VirtualHeight;
    picture.rows_ = std::max<int>(ansi.VirtualHeight, kScreenRows);
  }
  picture.cut_ = !text.AtEnd();
  return picture;
}

}  // namespace render
