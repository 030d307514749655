// What the terminal's own description (its terminfo entry, through libtinfo) says about
// colours. Read once at start; the choice itself is ChooseColorMode's.
#pragma once

namespace frontend {

struct TermInfoColours {
  bool found = false;   // TERM has an entry
  int colors = 0;       // its "colors" number (0 when it has none)
  bool direct = false;  // 24-bit colour: the RGB or tmux's Tc capability, or 2^24 colours
};

// Null or empty TERM, or one without an entry: found is false.
TermInfoColours ReadTermInfoColours(const char* term);

}  // namespace frontend
