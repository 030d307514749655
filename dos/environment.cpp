/*
 * Converts between lists of NAME=value strings and zero-terminated DOS environment blocks, and
 * prepares a DOS prompt for a host shell. ShellKindOf picks the quoting rules that
 * PromptToShellPrompt uses, and InteractiveShellArguments must be given the same kind, because the
 * bash quoting relies on an option set there.
 */
#include "dos/environment.h"

#include "dos/names.h"
#include "pc/cp437.h"

namespace dos {

// "A=1" alone gives those three bytes and two zeros. An empty string in the list would read back
// as the end of the block.
std::vector<std::uint8_t> BuildEnvironmentBlock(const std::vector<std::string>& strings) {
  std::vector<std::uint8_t> block;
  for (const std::string& s : strings) {
    block.insert(block.end(), s.begin(), s.end());
    block.push_back(0);
  }
  block.push_back(0);
  return block;
}

bool ReadEnvironmentStrings(std::span<const std::uint8_t> block, std::vector<std::string>& strings) {
  std::size_t at = 0;
  while (at < block.size() && block[at] != 0) {
    std::size_t end = at;
    while (end < block.size() && block[end] != 0) ++end;
    strings.emplace_back(reinterpret_cast<const char*>(block.data() + at), end - at);
    at = end + 1;
  }
  return at < block.size();  // the empty string that ends the block was there
}

std::optional<std::vector<std::string>> ParseEnvironmentBlock(std::span<const std::uint8_t> block) {
  std::vector<std::string> strings;
  if (!ReadEnvironmentStrings(block, strings)) return std::nullopt;
  return strings;
}

// The equals sign is part of the comparison, so PATH does not match PATHEXT=. The first match
// wins.
std::optional<std::string> FindVariable(const std::vector<std::string>& strings, std::string_view name) {
  std::string wanted = UpperCp437(name) + "=";
  for (const std::string& s : strings) {
    if (s.size() >= wanted.size() && UpperCp437(std::string_view(s).substr(0, wanted.size())) == wanted) {
      return s.substr(wanted.size());
    }
  }
  return std::nullopt;
}

ShellKind ShellKindOf(std::string_view shell_path) {
  // Without a slash, rfind gives npos, and adding 1 wraps to 0, which keeps the whole string.
  std::string_view base = shell_path.substr(shell_path.rfind('/') + 1);
  if (base == "bash") return ShellKind::Bash;
  if (base == "zsh") return ShellKind::Zsh;
  return ShellKind::Posix;
}

std::string PromptToShellPrompt(std::string_view prompt, ShellKind kind, char drive) {
  std::string out;
  // Only ordinary text goes through here. Codes the shell must expand, such as the one for $P, are
  // added to out directly, since quoting would disable them.
  auto literal = [&](char32_t ch) {
    std::string utf8;
    pc::AppendUtf8(utf8, ch);
    if (kind == ShellKind::Bash && ch == U'\\') utf8 = "\\\\";
    if (kind == ShellKind::Zsh && ch == U'%') utf8 = "%%";
    // A POSIX shell expands parameters in its prompt: a dollar must not start one.
    if (kind == ShellKind::Posix && ch == U'$') utf8 = "\\$";
    if (kind == ShellKind::Posix && ch == U'\\') utf8 = "\\\\";
    if (kind == ShellKind::Posix && ch == U'`') utf8 = "\\`";
    out += utf8;
  };
  for (std::size_t i = 0; i < prompt.size(); ++i) {
    std::uint8_t c = static_cast<std::uint8_t>(prompt[i]);
    // A dollar at the very end has no code after it and is shown as itself.
    if (c != '$' || i + 1 >= prompt.size()) {
      // Control bytes and bytes from 0x80 up are mapped through CP437; printable ASCII is already
      // its own code point.
      literal(c < 0x80 && c >= 0x20 ? static_cast<char32_t>(c) : pc::Cp437ToUnicode(c));
      continue;
    }
    char code = static_cast<char>(UpperCp437(static_cast<std::uint8_t>(prompt[++i])));
    switch (code) {
      case '_': out += '\n'; break;
      case 'P':
        out += kind == ShellKind::Bash ? "\\w" : kind == ShellKind::Zsh ? "%/" : "$PWD";
        break;
      case 'G': literal(U'>'); break;
      case 'L': literal(U'<'); break;
      case 'B': literal(U'|'); break;
      case 'Q': literal(U'='); break;
      case '$': literal(U'$'); break;
      case 'E': out += '\x1b'; break;
      case 'H': out += '\b'; break;
      case 'N': literal(static_cast<char32_t>(drive)); break;
      case 'V': for (char ch : std::string_view("Version 6.22")) literal(static_cast<char32_t>(ch)); break;
      default: break;  // DOS shows nothing for an unknown code ($T and $D included here)
    }
  }
  return out;
}

std::vector<std::string> InteractiveShellArguments(const std::string& shell_path, ShellKind kind) {
  switch (kind) {
    // With promptvars off, bash does not expand dollars or backquotes in the prompt, so the
    // backslash is the only character quoted for it.
    case ShellKind::Bash: return {shell_path, "--noprofile", "--norc", "+O", "promptvars"};
    case ShellKind::Zsh: return {shell_path, "-f"};
    case ShellKind::Posix: break;
  }
  return {shell_path};
}

}  // namespace dos
