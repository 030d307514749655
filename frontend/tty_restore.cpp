#include "frontend/tty_restore.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace frontend {
namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr std::size_t kLeaveCapacity = 256;

// Everything the handlers touch: plain data, written by the program thread before the
// `armed` flag makes it live.
struct RestoreState {
  volatile sig_atomic_t armed = 0;
  volatile sig_atomic_t ours = 0;           // the terminal is in the program's hands
  volatile sig_atomic_t stop_requested = 0;  // a SIGTSTP waits for the program thread
  volatile sig_atomic_t continued = 0;       // a SIGCONT came
  int fd = -1;
  termios original{};
  char leave[kLeaveCapacity] = {};
  volatile sig_atomic_t leave_length = 0;
  int resize_read = -1, resize_write = -1;
  struct sigaction previous[NSIG] = {};
  struct sigaction previous_winch {};
  struct sigaction previous_tstp {}, previous_cont {};
  struct sigaction job_stop {};  // our SIGTSTP handler, put back after each stop
  bool atexit_registered = false;
};

RestoreState g_state;

void WriteAllSignalSafe(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 500) <= 0) return;
    } else if (!(n < 0 && errno == EINTR)) {
      return;
    }
  }
}

void RestoreTerminalSignalSafe() {
  if (!g_state.armed) return;
  g_state.armed = 0;
  if (!g_state.ours) return;  // someone else's modes are on it now
  const int saved_errno = errno;
  WriteAllSignalSafe(g_state.fd, g_state.leave, static_cast<std::size_t>(g_state.leave_length));
  tcsetattr(g_state.fd, TCSANOW, &g_state.original);
  errno = saved_errno;
}

extern "C" void OnCrashSignal(int signal) {
  RestoreTerminalSignalSafe();
  // Give the signal to whoever had it before (the default: die, with a core), once this
  // handler returns and the signal is unblocked.
  sigaction(signal, &g_state.previous[signal], nullptr);
  raise(signal);
}

extern "C" void OnResize(int) {
  const int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(g_state.resize_write, &byte, 1);  // full pipe: one is pending anyway
  errno = saved_errno;
}

extern "C" void RestoreAtExit() { RestoreTerminalSignalSafe(); }

void WakeProgramThread() {
  const char byte = 2;
  [[maybe_unused]] const ssize_t n = write(g_state.resize_write, &byte, 1);
}

// SIGTSTP's default action, from any thread: stop the whole process. Inside this
// handler the signal is blocked, so it is delivered (and stops) when the handler returns.
void StopAsTheDefaultWould() {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(SIGTSTP, &default_action, nullptr);
  raise(SIGTSTP);
}

extern "C" void OnJobStop(int) {
  const int saved_errno = errno;
  if (g_state.armed && g_state.ours) {
    // The program thread leaves the screen between two frames, not in the middle of one.
    g_state.stop_requested = 1;
    WakeProgramThread();
  } else {
    StopAsTheDefaultWould();
  }
  errno = saved_errno;
}

extern "C" void OnJobContinue(int) {
  const int saved_errno = errno;
  if (g_state.armed) {
    sigaction(SIGTSTP, &g_state.job_stop, nullptr);  // after a stop by the default action
    g_state.continued = 1;
    WakeProgramThread();
  }
  errno = saved_errno;
}

}  // namespace

bool TtyRestoreGuard::Arm(int tty_fd, const termios& original) {
  Disarm();
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  g_state.resize_read = fds[0];
  g_state.resize_write = fds[1];
  g_state.fd = tty_fd;
  g_state.original = original;
  g_state.leave_length = 0;
  g_state.ours = 1;
  g_state.stop_requested = 0;
  g_state.continued = 0;
  g_state.armed = 1;

  struct sigaction crash {};
  crash.sa_handler = OnCrashSignal;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND;
  for (int signal : kCrashSignals) sigaction(signal, &crash, &g_state.previous[signal]);

  struct sigaction resize {};
  resize.sa_handler = OnResize;
  sigemptyset(&resize.sa_mask);
  resize.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &resize, &g_state.previous_winch);

  g_state.job_stop.sa_handler = OnJobStop;
  sigemptyset(&g_state.job_stop.sa_mask);
  g_state.job_stop.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &g_state.job_stop, &g_state.previous_tstp);
  struct sigaction job_continue {};
  job_continue.sa_handler = OnJobContinue;
  sigemptyset(&job_continue.sa_mask);
  job_continue.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &job_continue, &g_state.previous_cont);

  if (!g_state.atexit_registered) {
    std::atexit(RestoreAtExit);
    g_state.atexit_registered = true;
  }
  armed_ = true;
  return true;
}

void TtyRestoreGuard::SetLeave(std::string_view leave) {
  g_state.leave_length = 0;
  const std::size_t n = leave.size() < kLeaveCapacity ? leave.size() : kLeaveCapacity;
  if (n > 0) std::memcpy(g_state.leave, leave.data(), n);
  g_state.leave_length = static_cast<sig_atomic_t>(n);
}

void TtyRestoreGuard::SetOriginal(const termios& original) {
  const sig_atomic_t was = g_state.armed;
  g_state.armed = 0;
  g_state.original = original;
  g_state.armed = was;
}

void TtyRestoreGuard::SetTerminalOurs(bool ours) { g_state.ours = ours ? 1 : 0; }

void TtyRestoreGuard::Disarm() {
  if (!armed_) return;
  armed_ = false;
  g_state.armed = 0;
  for (int signal : kCrashSignals) sigaction(signal, &g_state.previous[signal], nullptr);
  sigaction(SIGWINCH, &g_state.previous_winch, nullptr);
  sigaction(SIGTSTP, &g_state.previous_tstp, nullptr);
  sigaction(SIGCONT, &g_state.previous_cont, nullptr);
  g_state.stop_requested = 0;
  close(g_state.resize_read);
  close(g_state.resize_write);
  g_state.resize_read = g_state.resize_write = -1;
}

int TtyRestoreGuard::ResizeFd() const { return g_state.resize_read; }

bool TtyRestoreGuard::TakeStopRequest() const {
  if (!g_state.stop_requested) return false;
  g_state.stop_requested = 0;
  return true;
}

void TtyRestoreGuard::StopHere() const {
  StopAsTheDefaultWould();  // not blocked on this thread: stops right here
  sigaction(SIGTSTP, &g_state.job_stop, nullptr);
}

bool TtyRestoreGuard::TakeContinued() const {
  if (!g_state.continued) return false;
  g_state.continued = 0;
  return true;
}

bool TtyRestoreGuard::DrainResizes() const {
  bool any = false;
  char buffer[64];
  while (read(g_state.resize_read, buffer, sizeof buffer) > 0) any = true;
  return any;
}

}  // namespace frontend
