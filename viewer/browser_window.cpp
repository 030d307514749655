/*
 * Keeps the list window and highlight consistent with the catalog and lays out row text at fixed
 * columns. StepHighlight relies on the ListBottom left by the last ClampWindow, which must run
 * again before the next drawing.
 */
#include "viewer/browser_window.h"

#include <algorithm>

namespace viewer {
namespace {

constexpr std::size_t kNamePosition = 2, kLabelPosition = 17, kAuthorPosition = 56;

// Positions count from 1. Text is cut at the row's end so the length stays 71: an author at 56
// keeps at most 16 characters.
void Put(std::string& row, std::size_t position, std::string_view text) {
  const std::size_t at = position - 1;
  if (at >= row.size()) return;
  row.replace(at, std::min(text.size(), row.size() - at), text.substr(0, row.size() - at));
}

}  // namespace

void ClampWindow(Viewer& v) {
  if (v.ListTop < 0) v.ListTop = 0;
  // Needs the corrected ListTop: 20 entries with ListTop 13 give min(23, 19) = 19.
  v.ListBottom = static_cast<std::int16_t>(std::min<int>(v.ListTop + kWindowRows - 1, v.Catalog.CatalogCount - 1));
  if (v.ListCursor < v.ListTop) v.ListCursor = v.ListTop;
  if (v.ListCursor > v.ListBottom) v.ListCursor = v.ListBottom;
}

std::string RowText(const CatalogEntry& entry) {
  std::string row(kRowTextLength, ' ');
  Put(row, kNamePosition, entry.Name.View());
  switch (entry.Kind) {
    case EntryKind::DirectoryEntry: Put(row, kLabelPosition, "Directory"); break;
    case EntryKind::DriveEntry: Put(row, kLabelPosition, "Drive"); break;
    case EntryKind::SauceFile:
      Put(row, kLabelPosition, entry.Sauce.Title());
      Put(row, kAuthorPosition, entry.Sauce.Author());
      break;
    case EntryKind::PlainFile:
    case EntryKind::EmptySlot: break;
  }
  return row;
}

void StepHighlight(Viewer& v, int step) {
  int cursor = v.ListCursor + step;
  if (cursor < 0) cursor = 0;
  if (cursor > v.Catalog.CatalogCount - 1) cursor = v.Catalog.CatalogCount - 1;
  v.ListCursor = static_cast<std::int16_t>(cursor);
  // The full step is applied even when the highlight was clamped: top 3, cursor 5 and step -7 give
  // cursor 0 and top -4, which ClampWindow resets to 0.
  if (v.ListTop > v.ListCursor) v.ListTop = static_cast<std::int16_t>(v.ListTop + step);
  if (v.ListBottom < v.ListCursor) v.ListTop = static_cast<std::int16_t>(v.ListTop + step);
}

}  // namespace viewer
