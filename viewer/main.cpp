// vorlascope: the art viewer. The modules start in their fixed order, then the viewer
// runs: one file named on the command line is shown at once and the program ends;
// otherwise the browser runs until the user quits.
#include <iostream>
#include <string>

#include "ansi/ansi_interpreter.h"
#include "console/console.h"
#include "dos/dos.h"
#include "frontend/launcher.h"
#include "music/music_kit.h"
#include "viewer/main_loop.h"
#include "viewer/startup.h"
#include "viewer/viewer.h"

namespace {

int Vorlascope(frontend::ProgramContext& context) {
  pc::Machine& machine = context.machine;
  // Module start-ups, in order: console, printer, screen kit (nothing to do), ANSI
  // interpreter, music kit, songs (nothing to do).
  console::Console con(machine);
  dos::Dos dos(machine, context.options);
  const dos::Handle printer = dos::IoCheck(dos.Open("LPT1", dos::OpenMode::Write), "PrinterStart");
  // Raw mode: the printer gets the bytes untranslated.
  const std::uint16_t info = dos::IoCheck(dos.GetDeviceInfo(printer), "PrinterStart");
  dos::IoCheck(dos.SetDeviceInfo(printer, static_cast<std::uint16_t>(info | dos::kDeviceInfoRaw)), "PrinterStart");
  ansi::AnsiInterpreter ansi(con);
  music::KitStartUp(context.args, std::cout);
  music::MusicKit kit(machine, music::AudioSetupFromOption(context.options.audio));
  // Said now, before the first frame, so that it stays on the normal screen.
  music::SayAudioNotice(kit, "vorlascope", std::cerr);

  viewer::Viewer state(con, dos, ansi);
  state.Printer = printer;
  state.Kit = &kit;
  for (const std::string& argument : context.args) state.Arguments.push_back(viewer::DosArgument(dos, argument));
  return viewer::RunViewer(state);
}

}  // namespace

int main(int argc, char** argv) {
  const frontend::ProgramInfo info{"vorlascope", "1.0", "Shows ANSI art with smooth scrolling.", "[FILE | MASK]"};
  return frontend::RunProgram(argc, argv, info, Vorlascope);
}
