// The browser's list window over the catalog: eleven rows from ListTop, the highlight on
// ListCursor, and the 71-character text of each row.
#pragma once
#include <cstdint>
#include <string>

#include "viewer/catalog.h"
#include "viewer/viewer.h"

namespace viewer {

inline constexpr int kWindowRows = 11;
inline constexpr std::size_t kRowTextLength = 71;
inline constexpr std::uint8_t kHighlightAttribute = 0x5D;  // light magenta on magenta
inline constexpr std::uint8_t kRowAttribute = 0x07;

// ListTop not below 0, ListBottom the last entry shown, ListCursor inside the window.
void ClampWindow(Viewer& viewer);

// An entry's row: the name from position 2, then "Directory", "Drive" or the SAUCE
// title (from 17) and author (from 56, as far as the row goes), blanks elsewhere.
std::string RowText(const CatalogEntry& entry);

// Moves the highlight by step (clamped to the catalog), and the window by the same step
// when the highlight has left it. Uses ListBottom as computed for the rows shown.
void StepHighlight(Viewer& viewer, int step);

}  // namespace viewer
