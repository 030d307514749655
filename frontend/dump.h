// Dumps of what a person would have seen: DIR/STEM.video (the 32 768 bytes of video
// memory), STEM.txt (the 25 displayed rows as UTF-8) and STEM.json (registers and state).
#pragma once
#include <string>

#include "pc/machine.h"

namespace frontend {

// The displayed rows as UTF-8, one line each (80 characters and a line end).
std::string VisibleText(const pc::Machine& machine);
std::string StateJson(const pc::Machine& machine);
// False with a message when a file cannot be written.
bool WriteDump(const pc::Machine& machine, const std::string& dir, const std::string& stem, std::string& error);

}  // namespace frontend
