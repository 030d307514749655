#include "viewer/credits.h"

#include "console/text_out.h"

namespace viewer {

void WriteCredits(console::Console& con) {
  con.SetTextBackground(0);
  con.ClearWindow();
  con.SetTextColor(7);
  for (std::string_view line : kCreditsBox) con.ConsoleWriteLine(line);
  con.ConsoleWriteLine();
  console::NormalCursor(con);
}

}  // namespace viewer
