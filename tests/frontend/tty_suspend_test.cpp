// The terminal frontend in a pseudo-terminal: handing the terminal to a child program
// and taking it back.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "frontend/launcher.h"
#include "pc/machine.h"
#include "tests/frontend/pty_reader.h"

namespace {

// Runs in the child of forkpty: draws, hands the terminal to a shell, takes it back,
// then reads one key; the exit code tells what happened.
[[noreturn]] void RunProgramThatStartsAChild() {
  setenv("TERM", "xterm-256color", 1);
  pc::Machine machine(std::make_unique<pc::RealClock>());
  const char* text = "SCREEN";
  for (int i = 0; text[i]; ++i) {
    machine.Video()[i * 2] = static_cast<std::uint8_t>(text[i]);
    machine.Video()[i * 2 + 1] = 0x1E;
  }
  pc::PlatformOptions options;
  std::string error;
  auto tty = frontend::CreateTtyFrontend(machine, options, error);
  if (!tty) _exit(10);
  machine.SetFrontend(tty.get());
  machine.WaitMs(50);
  machine.SuspendDisplay();
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", "echo child-was-here; stty -a | grep -q ' icanon' && echo child-saw-cooked", nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  machine.ResumeDisplay();
  pc::KeyPair key{};
  try {
    key = machine.ReadKey();
  } catch (...) {
    _exit(11);
  }
  tty->Shutdown(machine);
  _exit(key.ch == 'x' ? 0 : 12);
}

using frontend_test::ReadUntil;

TEST(TtySuspend, ChildGetsACookedNormalScreenAndTheScreenComesBack) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0) << "no pseudo-terminal";
  if (pid == 0) RunProgramThatStartsAChild();

  std::string output;
  ASSERT_TRUE(ReadUntil(master, output, "SCREEN")) << output;
  const std::size_t drawn = output.find("SCREEN");
  ASSERT_TRUE(ReadUntil(master, output, "child-saw-cooked", drawn)) << output;
  const std::size_t child_output = output.find("child-was-here", drawn);
  ASSERT_NE(child_output, std::string::npos);
  // The alternate screen was left before the child wrote, and entered again after.
  const std::size_t left = output.rfind("\x1b[?1049l", child_output);
  EXPECT_NE(left, std::string::npos);
  EXPECT_GT(left, drawn);
  ASSERT_TRUE(ReadUntil(master, output, "\x1b[?1049h", child_output)) << output;
  ASSERT_TRUE(ReadUntil(master, output, "SCREEN", child_output)) << "not repainted";

  ASSERT_EQ(write(master, "x", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  close(master);
}

}  // namespace
