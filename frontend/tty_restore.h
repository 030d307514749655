// Putting the terminal back when the program dies of a crash signal, and noticing
// resizes. Signal handlers can only reach process-wide state, so this is the one place
// the terminal frontend keeps some: the terminal's fd, its termios as found, and the
// bytes that leave the alternate screen. One terminal frontend arms it at a time.
#pragma once
#include <termios.h>

#include <string_view>

namespace frontend {

class TtyRestoreGuard {
 public:
  // Installs SA_RESETHAND handlers for SEGV, ABRT, BUS, FPE and ILL (each writes the
  // leave bytes, restores `original` and re-raises to the handler that was there
  // before), an atexit hook doing the same, and a SIGWINCH handler that writes a byte
  // to a non-blocking pipe. False (with errno set) when the pipe cannot be made.
  bool Arm(int tty_fd, const termios& original);
  // The bytes a crash writes before restoring termios; empty while nothing needs leaving.
  void SetLeave(std::string_view leave);
  void SetOriginal(const termios& original);
  // Puts the previous handlers back; the terminal is the caller's to restore.
  void Disarm();
  ~TtyRestoreGuard() { Disarm(); }

  // Readable after a SIGWINCH; DrainResizes() empties it and tells whether one came.
  int ResizeFd() const;
  bool DrainResizes() const;

 private:
  bool armed_ = false;
};

}  // namespace frontend
