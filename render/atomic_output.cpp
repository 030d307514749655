#include "render/atomic_output.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace render {
namespace {

// The temporary file of this process, for the signal handlers; empty when none.
char g_partial[4096];

void SetPartial(const std::string& path) {
  if (path.size() >= sizeof g_partial) return;  // too long to keep: the parent's cleanup still finds it
  std::memcpy(g_partial, path.c_str(), path.size() + 1);
}

extern "C" void OnEndingSignal(int signal) {
  if (g_partial[0] != '\0') unlink(g_partial);
  std::signal(signal, SIG_DFL);
  raise(signal);
}

}  // namespace

std::string PartialPath(const std::string& path, pid_t pid) {
  const std::filesystem::path p(path);
  return (p.parent_path() / ("." + p.filename().string() + "." + std::to_string(pid) + ".part")).string();
}

void InstallPartialCleanup() {
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(signal, &action, nullptr);
}

AtomicOutput::~AtomicOutput() { Discard(); }

void AtomicOutput::Discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!partial_.empty()) unlink(partial_.c_str());
  partial_.clear();
  g_partial[0] = '\0';
}

bool IsSpecialFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool AtomicOutput::Open(const std::string& path, std::string& error) {
  Discard();
  path_ = path;
  if (IsSpecialFile(path)) {
    // A device or a pipe (-o /dev/stdout, a FIFO): written to as it is. Renaming a file
    // over it would replace the device itself with a picture.
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 || !(file_ = fdopen(fd, "wb"))) {
      error = "cannot write " + path + ": " + std::strerror(errno);
      if (fd >= 0) close(fd);
      return false;
    }
    return true;
  }
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code ec;
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (ec) {
    error = "cannot make the folder " + parent.string() + ": " + ec.message();
    return false;
  }
  partial_ = PartialPath(path, getpid());
  SetPartial(partial_);
  const int fd = open(partial_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0 || !(file_ = fdopen(fd, "wb"))) {
    error = "cannot write in " + (parent.empty() ? std::string(".") : parent.string()) + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    partial_.clear();
    g_partial[0] = '\0';
    return false;
  }
  return true;
}

AtomicOutput::Result AtomicOutput::Commit(bool replace, std::string& error) {
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) {
    error = "cannot write " + path_ + ": " + std::strerror(errno);
    Discard();
    return Result::Failed;
  }
  if (partial_.empty()) return Result::Written;  // a device or a pipe, written straight
  int done = replace ? rename(partial_.c_str(), path_.c_str())
                     : renameat2(AT_FDCWD, partial_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE);
  if (done != 0 && !replace && errno == EINVAL) {
    // A file system without RENAME_NOREPLACE: a hard link fails the same way on an existing name.
    done = link(partial_.c_str(), path_.c_str());
    if (done == 0) unlink(partial_.c_str());
  }
  if (done != 0) {
    const int why = errno;
    Discard();
    if (why == EEXIST) return Result::AlreadyThere;
    error = "cannot write " + path_ + ": " + std::strerror(why);
    return Result::Failed;
  }
  partial_.clear();
  g_partial[0] = '\0';
  return Result::Written;
}

}  // namespace render
