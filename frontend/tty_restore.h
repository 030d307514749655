// Putting the terminal back when the program dies of a crash signal, noticing resizes,
// and job control (SIGTSTP, SIGCONT). Signal handlers can only reach process-wide state,
// so this is the one place the terminal frontend keeps some: the terminal's fd, its
// termios as found, and the bytes that leave the alternate screen. One terminal
// frontend arms it at a time.
#pragma once
#include <termios.h>

#include <string_view>

namespace frontend {

class TtyRestoreGuard {
 public:
  // Installs SA_RESETHAND handlers for SEGV, ABRT, BUS, FPE and ILL (each writes the
  // leave bytes, restores `original` and re-raises to the handler that was there
  // before), an atexit hook doing the same, a SIGWINCH handler that writes a byte to a
  // non-blocking pipe, and the job-control handlers below. False (with errno set) when
  // the pipe cannot be made.
  bool Arm(int tty_fd, const termios& original);
  // The bytes a crash writes before restoring termios; empty while nothing needs leaving.
  void SetLeave(std::string_view leave);
  void SetOriginal(const termios& original);
  // Whether the terminal is in the program's hands (raw, perhaps on the alternate
  // screen). While it is not (a child program has it, or the shell after a job stop) a
  // crash leaves it alone and a SIGTSTP stops the process at once.
  void SetTerminalOurs(bool ours);
  // Puts the previous handlers back; the terminal is the caller's to restore.
  void Disarm();
  ~TtyRestoreGuard() { Disarm(); }

  // Readable after a SIGWINCH, and after SIGTSTP and SIGCONT so that a key wait wakes
  // for them; DrainResizes() empties it and tells whether anything came.
  int ResizeFd() const;
  bool DrainResizes() const;

  // Job control. A SIGTSTP while the terminal is ours only asks: the program thread
  // takes the request at its next frame, puts the terminal back and calls StopHere.
  bool TakeStopRequest() const;
  // Stops the process as SIGTSTP's default action would (the shell sees a stopped job);
  // returns once it is continued.
  void StopHere() const;
  // A SIGCONT came since the last call: the terminal may have been used by others.
  bool TakeContinued() const;

 private:
  bool armed_ = false;
};

}  // namespace frontend
