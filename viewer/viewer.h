// The viewer-wide state: the variables the viewer's parts share, each written by the
// part that owns it, all zero or empty at program start. One per program run, owned by
// the program's entry (tests build fresh ones), with the services every part draws on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ansi/ansi_interpreter.h"
#include "console/console.h"
#include "console/pstring.h"
#include "dos/dos.h"

namespace viewer {

struct Viewer {
  Viewer(console::Console& console, dos::Dos& dos, ansi::AnsiInterpreter& ansi)
      : Con(console), Dos(dos), Ansi(ansi) {}

  // --- services ---
  console::Console& Con;
  dos::Dos& Dos;
  ansi::AnsiInterpreter& Ansi;  // holds VirtualHeight and the interpreter's cursor
  pc::Machine& Machine() { return Con.Machine(); }

  // The program's own arguments, in DOS form; only the first is looked at.
  std::vector<std::string> Arguments;
  // The printer device LPT1, opened for writing at program start.
  dos::Handle Printer = 0;

  // --- start-up ---
  console::PString<255> StartDir;  // "C:\ART" or "C:\" at a root
  std::uint8_t SavedVideoMode = 0;
  char LastDrive = 0;
  console::PString<14> FileMask;

  // --- browser ---
  console::PString<14> SelectedName;  // the file to display, relative to the current directory
  std::int16_t ListTop = 0;
  std::int16_t ListCursor = 0;
};

}  // namespace viewer
