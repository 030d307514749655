// The loop between the browser and its three actions (erase a file, run a program, show
// a picture), and the viewer's whole run around it.
#pragma once
#include <string_view>

#include "viewer/viewer.h"

namespace viewer {

// Until the user quits: the browser, then the file it handed back erased (and the
// catalog rebuilt), run through the command interpreter when its name ends in .COM,
// .EXE or .BAT (music stopped around it), or displayed.
void ViewerMainLoop(Viewer& viewer);

// The name ends in ".COM", ".EXE" or ".BAT", upper case exactly.
bool IsProgramName(std::string_view name);

// The main sequence after the module start-ups: StartUp (single-file mode ends the
// program in there), the catalog, iCE colour, the music, the main loop, the music's
// fade, the start state back and the credits box. Returns the exit code, 0.
int RunViewer(Viewer& viewer);

}  // namespace viewer
