// The browser: the backdrop with the list window and status line, one key per cycle.
// It returns to the main loop when the user quits, opens a file or deletes one;
// directories, drives, printing, the shell, the help page and the music and colour keys
// are handled in here.
#pragma once
#include "pc/machine.h"
#include "viewer/viewer.h"

namespace viewer {

// Runs cycles until Escape (SelectedName "*"), Del (PendingDelete := the highlighted
// name) or Enter on a file (SelectedName := its name).
void BrowseCatalog(Viewer& viewer);

// The 100-row backdrop into rows 1-100 of video memory.
void CopyBackdrop(pc::Machine& machine);

// Enter on the highlighted entry: a directory or drive is entered (StartDir when that
// fails) and the catalog rebuilt with the highlight on its top; a file becomes
// SelectedName. True for a file.
bool OpenEntry(Viewer& viewer);

}  // namespace viewer
