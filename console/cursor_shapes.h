// The named cursor shapes, each one BIOS cursor-shape call (first and last scan line of
// an 8-line cell; the BIOS stretches them to the real cell height).
#pragma once
#include "console/console.h"

namespace console {

inline void HideCursor(Console& console) { console.SetCursorShape(20, 0); }       // start past the cell
inline void NormalCursor(Console& console) { console.SetCursorShape(6, 7); }      // underline
inline void InsertCursor(Console& console) { console.SetCursorShape(6, 7); }      // underline
inline void OverwriteCursor(Console& console) { console.SetCursorShape(0, 7); }   // full block

}  // namespace console
