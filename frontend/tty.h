// The terminal frontend (--display=tty, the default): shows the emulated text screen in
// the terminal the program was started from and turns typed keys into BIOS pairs.
// CreateTtyFrontend (frontend/launcher.h) makes one.
#pragma once
#include <termios.h>

#include <memory>
#include <string>

#include "frontend/term_frame.h"
#include "frontend/term_output.h"
#include "frontend/tty_restore.h"
#include "pc/frontend.h"
#include "pc/machine.h"
#include "pc/platform_options.h"

namespace frontend {

// A lone Esc is the Esc key once this long has passed with no byte after it.
inline constexpr pc::Nanos kEscTimeout = 50 * pc::kNanosPerMilli;

class TtyFrontend final : public pc::Frontend {
 public:
  // Null with a message in `error` when there is no terminal.
  static std::unique_ptr<TtyFrontend> Open(const pc::PlatformOptions& options, std::string& error);
  ~TtyFrontend() override;

  void OnFrame(pc::Machine& machine) override;
  void OnKeyLook(pc::Machine& machine) override;
  void TakeTypedKeys(pc::Machine& machine) override;
  void WaitForKey(pc::Machine& machine, pc::Nanos deadline, bool blocking) override;
  void Suspend(pc::Machine& machine) override;
  void Resume(pc::Machine& machine) override;
  void Shutdown(pc::Machine& machine) override;

 private:
  TtyFrontend(int fd, const termios& original, TermOptions options);
  void SetRawMode();
  void ReadTerminalSize();
  void Present(pc::Machine& machine, bool force);
  void ReadInput(pc::Machine& machine);
  void DecodeInput(pc::Machine& machine);
  pc::Nanos WakeTime(pc::Machine& machine, pc::Nanos deadline, bool blocking) const;
  void Write(const std::string& bytes);
  void TakeForeground();

  int fd_;
  termios original_;
  TermEncoder encoder_;
  TtyRestoreGuard guard_;
  std::string input_;          // bytes read but not yet decoded into keys
  pc::Nanos last_input_ = 0;   // machine time of the newest byte
  TermFrame shown_;
  bool have_shown_ = false;
  bool entered_ = false;       // on the alternate screen
  bool suspended_ = false;     // a child program has the terminal
  bool shut_down_ = false;
  bool hung_up_ = false;       // the terminal went away
  std::string out_;
};

}  // namespace frontend
