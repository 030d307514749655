#include "dos/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dos {

HostFile::~HostFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::size_t> HostFile::Read(std::span<std::uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    ssize_t n = ::read(fd_, buffer.data() + done, buffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {DosCodeForErrno(errno, HostOperation::Read), done};
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return {kOk, done};
}

Result<std::size_t> HostFile::Write(std::span<const std::uint8_t> data) {
  if (data.empty()) {
    // A write of nothing sets the end of the file at the position, as in DOS.
    off_t at = lseek(fd_, 0, SEEK_CUR);
    if (at < 0 || ftruncate(fd_, at) != 0) return {DosCodeForErrno(errno, HostOperation::Write), 0};
    return {kOk, 0};
  }
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A full disk is a short write, as DOS reports it; the caller stops with 101.
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
      return {DosCodeForErrno(errno, HostOperation::Write), done};
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return {kOk, done};
}

Result<std::uint64_t> HostFile::Seek(std::int64_t offset, SeekOrigin origin) {
  int whence = origin == SeekOrigin::Start ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  off_t at = lseek(fd_, static_cast<off_t>(offset), whence);
  if (at < 0) return {DosCodeForErrno(errno, HostOperation::Other), 0};
  return {kOk, static_cast<std::uint64_t>(at)};
}

Result<std::uint64_t> HostFile::Size() {
  struct stat st {};
  if (fstat(fd_, &st) != 0) return {DosCodeForErrno(errno, HostOperation::Other), 0};
  return {kOk, static_cast<std::uint64_t>(st.st_size)};
}

int HostFile::Close() {
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) return DosCodeForErrno(errno, HostOperation::Write);
  return kOk;
}

Result<std::unique_ptr<OpenedFile>> OpenRegularFile(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0666);
  if (fd < 0) return {DosCodeForErrno(errno, HostOperation::OpenFile), nullptr};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {kAccessDenied, nullptr};
  }
  int status = fcntl(fd, F_GETFL);
  if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return {kOk, std::make_unique<HostFile>(fd)};
}

}  // namespace dos
