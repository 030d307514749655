// What kind of program a file is: one this host runs as itself, a DOS program, or none.
#pragma once
#include <string>
#include <string_view>

namespace dos {

enum class ProgramKind {
  Host,  // an ELF executable or a "#!" script, with the execute bit
  Dos,   // a .BAT file, an "MZ" executable named .EXE or .COM, any other .COM
  None,  // anything else: no program either machine would run
};

// host_path: the file; dos_name: its DOS name, whose extension says what DOS would try.
// A batch file is always a DOS program: its lines are DOS commands, whatever they look
// like to a host shell.
ProgramKind ClassifyProgram(const std::string& host_path, std::string_view dos_name);

}  // namespace dos
