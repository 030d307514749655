// DOS environment blocks, and the DOS prompt turned into a host shell's prompt.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Each string and a zero byte, back to back, then one more zero byte.
std::vector<std::uint8_t> BuildEnvironmentBlock(const std::vector<std::string>& strings);
// Appends the strings up to the empty one, or up to the block's end (a string cut there
// included); true when the empty string that ends a block was found.
bool ReadEnvironmentStrings(std::span<const std::uint8_t> block, std::vector<std::string>& strings);
// The strings up to the empty one. Empty when the block does not end inside its bytes.
std::optional<std::vector<std::string>> ParseEnvironmentBlock(std::span<const std::uint8_t> block);
// The value of NAME= among the strings, the name compared without regard to case.
std::optional<std::string> FindVariable(const std::vector<std::string>& strings, std::string_view name);

enum class ShellKind { Posix, Bash, Zsh };
ShellKind ShellKindOf(std::string_view shell_path);

// A DOS PROMPT value (CP437, with $_ $P $G $L $B $Q $$ $E $H $N $V) as the PS1 of a host
// shell: "$_" a line break, "$P" the shell's current folder, "$G" ">", "$$" "$", and the
// literal text in UTF-8, quoted so that the shell shows it as it stands.
std::string PromptToShellPrompt(std::string_view prompt, ShellKind kind, char drive);

// The argument vector that starts the host shell interactively with that prompt kept:
// bash and zsh without their start-up files (which would set their own prompt).
std::vector<std::string> InteractiveShellArguments(const std::string& shell_path, ShellKind kind);

}  // namespace dos
