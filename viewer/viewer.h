// The viewer-wide state: the variables the viewer's parts share, each written by the
// part that owns it, all zero or empty at program start. One per program run, owned by
// the program's entry (tests build fresh ones), with the services every part draws on.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "ansi/ansi_interpreter.h"
#include "console/console.h"
#include "console/pstring.h"
#include "dos/dos.h"
#include "music/music_kit.h"
#include "music/viewer_music.h"
#include "viewer/catalog.h"

namespace viewer {

struct Viewer {
  Viewer(console::Console& console, dos::Dos& dos, ansi::AnsiInterpreter& ansi)
      : Con(console), Dos(dos), Ansi(ansi) {}

  // --- services ---
  console::Console& Con;
  dos::Dos& Dos;
  ansi::AnsiInterpreter& Ansi;  // holds VirtualHeight and the interpreter's cursor
  pc::Machine& Machine() { return Con.Machine(); }
  // The music kit, set by the program's entry; the browser's music keys and the program
  // launch play through it (MusicKit() stops with a logic error when it was never set).
  music::MusicKit* Kit = nullptr;
  music::MusicKit& MusicKit() {
    if (Kit == nullptr) throw std::logic_error("the viewer has no music kit");
    return *Kit;
  }

  // The program's own arguments, in DOS form; only the first is looked at.
  std::vector<std::string> Arguments;
  // The printer device LPT1, opened for writing at program start.
  dos::Handle Printer = 0;

  // --- start-up ---
  console::PString<255> StartDir;  // "C:\ART" or "C:\" at a root
  std::uint8_t SavedVideoMode = 0;
  char LastDrive = 0;
  console::PString<14> FileMask;

  // --- catalog ---
  viewer::Catalog Catalog;  // with its CatalogCount

  // --- browser ---
  // "*" when the user quits, else the file to open, relative to the current directory.
  console::PString<14> SelectedName;
  std::int16_t ListTop = 0;
  std::int16_t ListCursor = 0;
  std::int16_t ListBottom = 0;  // the last entry shown, recomputed every cycle
  console::PString<255> PendingDelete;  // the file to erase; empty when there is none

  // --- colour mode and music ---
  bool IceColour = false;
  music::ViewerMusic Music;
};

}  // namespace viewer
