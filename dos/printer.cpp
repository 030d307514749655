#include "dos/printer.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

extern char** environ;

namespace dos {
namespace {

// A write to a FIFO or pipe whose reader has gone raises SIGPIPE, which would end the
// program. Held back here, the write fails with EPIPE and the printer goes off line.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    was_pending_ = Pending();
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeHeld() {
    if (!was_pending_ && Pending()) {
      const timespec now{};
      sigtimedwait(&pipe_, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  bool Pending() const {
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  }
  sigset_t pipe_{}, old_{};
  bool was_pending_ = false;
};

}  // namespace

Dos::Printer::~Printer() {
  EndJob();
  if (fd_ >= 0) ::close(fd_);
}

int Dos::Printer::OpenFile() {
  // O_NONBLOCK: opening a FIFO for writing would wait for a reader; without one it fails
  // at once (ENXIO), the printer being off line.
  int fd = ::open(setup_.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return kDeviceWriteFault;
  // Writes wait for a slow reader, as for a busy printer.
  int status = fcntl(fd, F_GETFL);
  if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  fd_ = fd;
  return kOk;
}

int Dos::Printer::StartSpooler() {
  if (setup_.spooler.empty()) return kDeviceWriteFault;
  int pair[2];
  // A socket rather than a pipe: a send to a spooler that has gone fails with EPIPE
  // instead of raising SIGPIPE in the program.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return kDeviceWriteFault;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
  // The spooler's chatter would land on the program's screen.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& arg : setup_.spooler) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pair[1]);
  if (rc != 0) {
    ::close(pair[0]);
    return kDeviceWriteFault;
  }
  fd_ = pair[0];
  spooler_ = pid;
  return kOk;
}

Result<std::size_t> Dos::Printer::Write(std::span<const std::uint8_t> data) {
  if (failed_ || setup_.kind == PrinterSetup::Kind::Offline) return {kDeviceWriteFault, 0};
  if (setup_.kind == PrinterSetup::Kind::Spooler && fd_ < 0 && StartSpooler() != kOk) {
    failed_ = true;
    return {kDeviceWriteFault, 0};
  }
  if (setup_.kind == PrinterSetup::Kind::File && fd_ < 0 && OpenFile() != kOk) {
    failed_ = true;  // for this job; the next one tries again
    return {kDeviceWriteFault, 0};
  }
  if (fd_ < 0) return {kDeviceWriteFault, 0};
  SigpipeHeld held;
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = setup_.kind == PrinterSetup::Kind::Spooler
                    ? ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL)
                    : ::write(fd_, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      if (setup_.kind == PrinterSetup::Kind::File) {
        // Opened afresh for the next job: a FIFO's next reader, a device back on line.
        ::close(fd_);
        fd_ = -1;
      }
      return {kDeviceWriteFault, done};
    }
    done += static_cast<std::size_t>(n);
  }
  return {kOk, done};
}

int Dos::Printer::EndJob() {
  if (setup_.kind == PrinterSetup::Kind::File) return std::exchange(failed_, false) ? kDeviceWriteFault : kOk;
  if (setup_.kind != PrinterSetup::Kind::Spooler || spooler_ < 0) return failed_ ? kDeviceWriteFault : kOk;
  ::close(fd_);
  fd_ = -1;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(spooler_, &status, 0);
  } while (r < 0 && errno == EINTR);
  spooler_ = -1;
  bool good = r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!good) return kDeviceWriteFault;
  failed_ = false;  // the next job starts a fresh spooler
  return kOk;
}

}  // namespace dos
