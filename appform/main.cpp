// vorlapp: the group's membership application form. The modules start in their fixed
// order (console, music kit), the palette is saved before anything is drawn, then the
// form runs once from its intro to its closing screen.
#include <iostream>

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

int main(int argc, char** argv) {
  const frontend::ProgramInfo info{"vorlapp", "1.0", "The membership application form.", ""};
  return frontend::RunProgram(argc, argv, info, Vorlapp);
}
