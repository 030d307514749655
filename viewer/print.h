// Printing a text file to LPT1, line by line, while a message says so.
#pragma once
#include "viewer/catalog.h"
#include "viewer/viewer.h"

namespace viewer {

// The file the entry names, from the current directory, up to its first Ctrl-Z: each
// line (its first 255 characters) and CR LF to the printer, as one print job. A name
// that cannot be opened (directories and drives too), a read error or a printer error
// stops the program ("Runtime error NNN at PrintFile").
void PrintFile(Viewer& viewer, const CatalogEntry& entry);

}  // namespace viewer
