// Showing one art file full-screen: drawn by the ANSI interpreter into the picture
// surface, then a glide down the picture and back, then scrolling with momentum until
// Escape or Enter. Also the help page the browser reaches by scrolling the display.
#pragma once
#include <cstdint>

#include "pc/machine.h"
#include "viewer/viewer.h"

namespace viewer {

// Opens, draws and scrolls the file named by SelectedName; returns on Escape or Enter
// with the hardware scroll at 0 and the picture left in video memory. A failing file
// operation stops the program ("Runtime error NNN at DisplayFile").
void DisplayFile(Viewer& viewer);

// The 32 KB colour text window filled with zero words.
void ClearVideoMemory(pc::Machine& machine);

// Glides to the help page in rows 26-49 of the surface, waits for one key (an extended
// key whole) and glides back to the top.
void ShowHelpPage(console::Console& console);

}  // namespace viewer
