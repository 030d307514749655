// vorlapp: the group's membership application form. The modules start in their fixed
// order (console, music kit), the palette is saved before anything is drawn, then the
// form runs once from its intro to its closing screen.
#include <iostream>
#include <string_view>

#include "appform/form.h"
#include "appform/palette.h"
#include "console/console.h"
#include "dos/dos.h"
#include "frontend/launcher.h"
#include "music/music_kit.h"

namespace {

int Vorlapp(frontend::ProgramContext& context) {
  pc::Machine& machine = context.machine;
  console::Console con(machine);
  music::KitStartUp(context.args, std::cout);
  // Made here so that it is gone before the launcher unhooks the tick.
  music::MusicKit kit(machine, music::AudioSetupFromOption(context.options.audio));
  // Said now, before the first frame, so that it stays on the normal screen.
  music::SayAudioNotice(kit, "vorlapp", std::cerr);
  dos::Dos dos(machine, context.options);

  appform::FormState state;
  appform::SaveBasePalette(machine, state.Base);
  appform::Form form(con, kit, dos, state);
  appform::RunForm(form);
  return 0;
}

}  // namespace

// For --help; the manual page (docs/man/vorlapp.1) says the same at length.
constexpr std::string_view kKeys =
    "An intro, a role menu, the applicant's details and the role's questions; the answers\n"
    "go to ABR-vRL.APP in the current folder (ABR: the three-letter abbreviation).\n"
    "\n"
    "Keys in the role menu:\n"
    "  Up, Down, Home, End move the bar        Enter, Space  choose\n"
    "  Esc                 the closing screen, nothing written (so does 'quit')\n"
    "Keys in a field:\n"
    "  typing              inserts (underline cursor); Ins switches to overwrite (block)\n"
    "  Left, Right, Home, End  move          Backspace, Del  remove a character\n"
    "  Ctrl-Y              clear the field\n"
    "  Enter, Tab, Esc, Up, Down, PgUp, PgDn, F1-F10  end the field and go on to the next;\n"
    "                      there is no way back to an earlier field\n"
    "Leaving: Esc or 'quit' in the role menu; after a role's last field the closing screen\n"
    "ends the program by itself. Ctrl-C and Ctrl-Z are keys for the program; from outside,\n"
    "SIGINT or SIGTERM end it at any moment (exit 130, 143), and closing the window does.\n"
    "The manual page: man vorlapp\n";

int main(int argc, char** argv) {
  const frontend::ProgramInfo info{"vorlapp", "1.0", "The membership application form.", "", kKeys};
  return frontend::RunProgram(argc, argv, info, Vorlapp);
}
