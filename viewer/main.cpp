// vorlascope: the art viewer. The modules start in their fixed order, then StartUp reads
// the argument; one file is shown at once and the program ends.
#include <iostream>
#include <string>

#include "ansi/ansi_interpreter.h"
#include "console/console.h"
#include "dos/dos.h"
#include "frontend/launcher.h"
#include "music/music_kit.h"
#include "viewer/startup.h"
#include "viewer/viewer.h"

namespace {

// TEMPORARY until the browser lands: StartUp returns only when the argument does not
// name exactly one file.
constexpr int kNeedsOneFile = 2;

int Vorlascope(frontend::ProgramContext& context, bool& needs_one_file) {
  pc::Machine& machine = context.machine;
  // Module start-ups, in order: console, printer, screen kit (nothing to do), ANSI
  // interpreter, music kit, songs (nothing to do).
  console::Console con(machine);
  dos::Dos dos(machine, context.options);
  const dos::Handle printer = dos::IoCheck(dos.Open("LPT1", dos::OpenMode::Write), "PrinterStart");
  ansi::AnsiInterpreter ansi(con);
  music::KitStartUp(context.args, std::cout);
  music::MusicKit kit(machine, music::AudioSetupFromOption(context.options.audio));

  viewer::Viewer state(con, dos, ansi);
  state.Printer = printer;
  for (const std::string& argument : context.args) state.Arguments.push_back(viewer::DosArgument(dos, argument));

  viewer::StartUp(state);  // single-file mode ends the program in here

  viewer::RestoreStartState(state);
  needs_one_file = true;
  return kNeedsOneFile;
}

}  // namespace

int main(int argc, char** argv) {
  bool needs_one_file = false;
  const frontend::ProgramInfo info{"vorlascope", "1.0", "Shows ANSI art with smooth scrolling.", "FILE"};
  const int code = frontend::RunProgram(argc, argv, info, [&needs_one_file](frontend::ProgramContext& context) {
    return Vorlascope(context, needs_one_file);
  });
  if (needs_one_file) {
    std::cerr << "vorlascope: for now it shows one file: vorlascope FILE (the browser for a folder or a mask "
                 "such as *.ANS is not built yet)\n";
  }
  return code;
}
