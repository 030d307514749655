#include "viewer/shell.h"

#include <algorithm>

namespace viewer {
namespace {

constexpr std::size_t kMaxStringLength = 254;  // 255 with its zero byte
constexpr std::string_view kPromptVariable = "PROMPT=";
// What stays of the viewer's block while a program runs: its code, data and stack.
constexpr std::uint16_t kResidentParagraphs = 0x1000;

// The run time's own interrupt vectors (division by zero, Ctrl-C, critical error) would
// be handed back to DOS around a child here. On this platform the run time takes none
// over, and the music kit's tick is not among them anyway, so there is nothing to swap.
void SwapRuntimeVectors() {}

}  // namespace

std::size_t BuildShellEnvironment(std::span<std::uint8_t> block, const std::vector<std::string>& strings,
                                  std::string_view prompt) {
  if (block.empty()) return 0;
  std::size_t offset = 0;
  for (const std::string& original : strings) {
    std::string text = original;
    if (text.find(kPromptVariable) != std::string::npos) text = std::string(kPromptVariable) + std::string(prompt);
    if (text.size() > kMaxStringLength) text.resize(kMaxStringLength);
    // The string, its zero byte and the block's closing zero byte must all fit.
    if (offset + text.size() + 2 > block.size()) break;
    std::copy(text.begin(), text.end(), block.begin() + static_cast<std::ptrdiff_t>(offset));
    offset += text.size();
    block[offset++] = 0;
  }
  block[offset++] = 0;
  return offset;
}

void DosShell(Viewer& v, std::string_view prompt) {
  dos::Dos& dos = v.Dos;
  const dos::Result<std::uint16_t> allocated = dos.Allocate(kShellEnvironmentParagraphs);
  if (!allocated.ok()) return;  // no room for the block: no shell, as when it cannot start
  const std::uint16_t block = allocated.value;
  BuildShellEnvironment(dos.Block(block), dos.Environment(), prompt);

  const std::uint16_t saved_environment = dos.PspEnvironmentSegment();
  dos.SetPspEnvironmentSegment(block);
  SwapRuntimeVectors();
  v.Con.SetTextColor(7);
  v.Con.ClearWindow();
  // COMSPEC as the prefix now shows it; a missing or failing interpreter just returns.
  const std::string interpreter = dos.GetEnv("COMSPEC");
  if (!interpreter.empty()) dos.Exec(interpreter, "", block);
  SwapRuntimeVectors();
  dos.SetPspEnvironmentSegment(saved_environment);
  dos.Free(block);
}

int RunProgram(Viewer& v, std::string_view commandTail) {
  dos::Dos& dos = v.Dos;
  const std::uint16_t own = dos.ProgramSegment();
  const std::uint16_t former = dos.BlockParagraphs(own);
  int result = dos.Resize(own, std::min(former, kResidentParagraphs));
  if (result == dos::kOk) {
    SwapRuntimeVectors();
    const std::string interpreter = dos.GetEnv("COMSPEC");
    if (!interpreter.empty()) dos.Exec(interpreter, commandTail, dos.PspEnvironmentSegment());
    SwapRuntimeVectors();
    result = dos.Resize(own, former);
  }
  return result;
}

}  // namespace viewer
