// Handing work to DOS: the DOS shell with the viewer's own prompt, and a program run
// through the command interpreter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/viewer.h"

namespace viewer {

// The prompt the shell shows: "!vOrlascope!" on a line, then "! type 'exit' !", two
// blanks and the path prompt.
inline constexpr std::string_view ShellPrompt = "$_!vOrlascope!$_! type 'exit' !  $P$G";

// The shell's environment block: 400h paragraphs.
inline constexpr std::uint16_t kShellEnvironmentParagraphs = 0x400;

// Lays out strings as an environment block in block: each string ("PROMPT=" anywhere in
// it: "PROMPT=" and the prompt instead) cut to 254 characters and its zero byte, back to
// back, then one more zero byte. Strings that would not leave room for the final zero are
// left out, with all after them. Nothing is written outside block. The bytes used.
std::size_t BuildShellEnvironment(std::span<std::uint8_t> block, const std::vector<std::string>& strings,
                                  std::string_view prompt);

// The command interpreter that COMSPEC names, with an empty command tail and a copy of
// the environment whose PROMPT is the given one. Returns when the user leaves it; the
// viewer's own environment is as it was. Reports nothing when the interpreter cannot run.
void DosShell(Viewer& viewer, std::string_view prompt);

// The command interpreter with the command tail ("/c NAME"), the viewer's memory block
// shrunk around the run. 0, or the DOS error of a resize that failed. The screen is not
// cleared; the interpreter's own result is not looked at.
int RunProgram(Viewer& viewer, std::string_view commandTail);

}  // namespace viewer
