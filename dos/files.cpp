#include "dos/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dos/attributes.h"
#include "dos/drives.h"
#include "dos/names.h"
#include "dos/printer.h"
#include "dos/trash.h"
#include "pc/cp437.h"

namespace dos {
namespace {

std::string_view LastPart(std::string_view path) {
  std::size_t cut = path.find_last_of("\\:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The opened host file, or the DOS code. The entry is known to be inside the drive.
struct Opened {
  int error = kOk;
  int fd = -1;
};

// Opens without following a link swapped in meanwhile and without blocking on a FIFO
// that took a file's place; only regular files are accepted.
Opened OpenRegular(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0666);
  if (fd < 0) return {DosCodeForErrno(errno, HostOperation::OpenFile), -1};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {kAccessDenied, -1};
  }
  int status = fcntl(fd, F_GETFL);
  if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return {kOk, fd};
}

// The host path of an existing entry that the program may use as a file: inside the
// drive after links, a regular file. Directories and special files: 5.
struct FileEntry {
  int error = kOk;
  std::string path;
  bool writable = false;
  bool link = false;
};

FileEntry CheckFileEntry(Dos::Drives& drives, const PathTarget& target) {
  FileEntry out;
  out.path = target.HostPathOf(*target.entry);
  struct stat st {};
  if (lstat(out.path.c_str(), &st) != 0) return {DosCodeForErrno(errno, HostOperation::OpenFile), {}, false, false};
  if (S_ISLNK(st.st_mode)) {
    // A link is an ordinary entry while it points inside the drive; otherwise it is not there.
    if (!drives.Contained(target.folder.drive, out.path)) return {kFileNotFound, {}, false, false};
    if (stat(out.path.c_str(), &st) != 0) return {kFileNotFound, {}, false, false};
    out.link = true;
  }
  if (!S_ISREG(st.st_mode)) return {kAccessDenied, {}, false, false};
  out.writable = WritableByUs(st);
  return out;
}

int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read: return O_RDONLY;
    case OpenMode::Write: return O_WRONLY;
    case OpenMode::ReadWrite: return O_RDWR;
  }
  return -1;
}

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// A name DOS refuses can reach no host entry, not even one whose host name it spells.
int CheckGivenName(std::string_view name) {
  if (HasWildcard(name)) return kFileNotFound;
  for (char c : name) {
    if (c != '.' && IsForbiddenNameByte(static_cast<std::uint8_t>(c))) return kPathNotFound;
  }
  return kOk;
}

}  // namespace

std::optional<Dos::Files::Kind> DeviceForName(std::string_view name) {
  std::string_view last = LastPart(name);
  std::string base = UpperCp437(last.substr(0, last.find('.')));
  if (base == "LPT1" || base == "LPT2" || base == "LPT3" || base == "PRN") return Dos::Files::Kind::Printer;
  if (base == "NUL") return Dos::Files::Kind::Null;
  return std::nullopt;
}

Dos::Files::~Files() {
  for (auto& slot : slots_) {
    if (slot && slot->fd >= 0) ::close(slot->fd);
  }
}

Result<Handle> Dos::Files::Add(Slot slot) {
  for (std::size_t i = kFirstHandle; i < slots_.size(); ++i) {
    if (!slots_[i]) {
      slots_[i] = slot;
      return {kOk, static_cast<Handle>(i)};
    }
  }
  return {kTooManyOpenFiles, 0};
}

Dos::Files::Slot* Dos::Files::Get(Handle handle) {
  if (handle >= slots_.size() || !slots_[handle]) return nullptr;
  return &*slots_[handle];
}

std::optional<Dos::Files::Slot> Dos::Files::Remove(Handle handle) {
  if (handle >= slots_.size() || !slots_[handle]) return std::nullopt;
  std::optional<Slot> out = slots_[handle];
  slots_[handle].reset();
  return out;
}

bool Dos::Files::AnyPrinterOpen() const {
  for (const auto& slot : slots_) {
    if (slot && slot->kind == Kind::Printer) return true;
  }
  return false;
}

Result<Handle> Dos::Open(std::string_view name, OpenMode mode) {
  int flags = OpenFlags(mode);
  if (flags < 0) return {kInvalidAccess, 0};
  if (std::optional<Files::Kind> device = DeviceForName(name)) {
    if (*device == Files::Kind::Printer) printer_->Open();
    return files_->Add(Files::Slot{*device, -1, mode});
  }
  Result<PathTarget> target = drives_->ResolveTarget(name);
  if (!target.ok()) return {target.error, 0};
  if (target.value.name.empty()) return {kAccessDenied, 0};  // a folder
  if (int bad = CheckGivenName(target.value.name)) return {bad, 0};
  if (!target.value.entry) return {kFileNotFound, 0};
  FileEntry entry = CheckFileEntry(*drives_, target.value);
  if (entry.error != kOk) return {entry.error, 0};
  if (mode != OpenMode::Read && !entry.writable) return {kAccessDenied, 0};
  Opened opened = OpenRegular(entry.path, flags & ~(entry.link ? O_NOFOLLOW : 0));
  if (opened.error != kOk) return {opened.error, 0};
  Result<Handle> handle = files_->Add(Files::Slot{Files::Kind::File, opened.fd, mode});
  if (!handle.ok()) ::close(opened.fd);
  return handle;
}

Result<Handle> Dos::Create(std::string_view name) {
  if (std::optional<Files::Kind> device = DeviceForName(name)) {
    if (*device == Files::Kind::Printer) printer_->Open();
    return files_->Add(Files::Slot{*device, -1, OpenMode::ReadWrite});
  }
  Result<PathTarget> target = drives_->ResolveTarget(name);
  if (!target.ok()) return {target.error, 0};
  PathTarget& t = target.value;
  if (t.name.empty()) return {kPathNotFound, 0};
  if (int bad = CheckGivenName(t.name)) return {bad == kFileNotFound ? kPathNotFound : bad, 0};
  std::optional<std::string> given = TruncateGivenName(t.name);
  if (!given) return {kPathNotFound, 0};
  if (!t.entry) t.entry = t.listing->Find(*given);
  int fd = -1;
  if (t.entry) {
    FileEntry entry = CheckFileEntry(*drives_, t);
    if (entry.error != kOk) return {entry.error == kFileNotFound ? kAccessDenied : entry.error, 0};
    if (!entry.writable) return {kAccessDenied, 0};
    Opened opened = OpenRegular(entry.path, O_RDWR | O_TRUNC);
    if (opened.error != kOk) return {opened.error, 0};
    fd = opened.fd;
  } else {
    std::string host_name = pc::Cp437ToUtf8(*given);
    std::string path = t.folder.host == "/" ? "/" + host_name : t.folder.host + "/" + host_name;
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0666);
    if (fd < 0) return {DosCodeForErrno(errno, HostOperation::OpenFile), 0};
    drives_->Listings().Invalidate(t.folder.host);
  }
  Result<Handle> handle = files_->Add(Files::Slot{Files::Kind::File, fd, OpenMode::ReadWrite});
  if (!handle.ok()) ::close(fd);
  return handle;
}

Result<std::size_t> Dos::Read(Handle handle, std::span<std::uint8_t> buffer) {
  Files::Slot* slot = files_->Get(handle);
  if (!slot) return {kInvalidHandle, 0};
  if (slot->mode == OpenMode::Write) return {kAccessDenied, 0};
  if (slot->kind != Files::Kind::File) return {kOk, 0};
  std::size_t done = 0;
  while (done < buffer.size()) {
    ssize_t n = ::read(slot->fd, buffer.data() + done, buffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {DosCodeForErrno(errno, HostOperation::Read), done};
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return {kOk, done};
}

Result<std::size_t> Dos::Write(Handle handle, std::span<const std::uint8_t> data) {
  Files::Slot* slot = files_->Get(handle);
  if (!slot) return {kInvalidHandle, 0};
  if (slot->mode == OpenMode::Read) return {kAccessDenied, 0};
  if (slot->kind == Files::Kind::Printer) return printer_->Write(data);
  if (slot->kind == Files::Kind::Null) return {kOk, data.size()};
  if (data.empty()) {
    // A write of nothing sets the end of the file at the position, as in DOS.
    off_t at = lseek(slot->fd, 0, SEEK_CUR);
    if (at < 0 || ftruncate(slot->fd, at) != 0) return {DosCodeForErrno(errno, HostOperation::Write), 0};
    return {kOk, 0};
  }
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(slot->fd, data.data() + done, data.size() - done);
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

Result<std::uint32_t> Dos::Seek(Handle handle, std::int64_t offset, SeekOrigin origin) {
  Files::Slot* slot = files_->Get(handle);
  if (!slot) return {kInvalidHandle, 0};
  if (slot->kind != Files::Kind::File) return {kOk, 0};
  int whence = origin == SeekOrigin::Start ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  off_t at = lseek(slot->fd, static_cast<off_t>(offset), whence);
  if (at < 0) return {DosCodeForErrno(errno, HostOperation::Other), 0};
  if (at > static_cast<off_t>(0xFFFFFFFFu)) return {kInvalidFunction, 0};
  return {kOk, static_cast<std::uint32_t>(at)};
}

Result<std::uint32_t> Dos::FileSize(Handle handle) {
  Files::Slot* slot = files_->Get(handle);
  if (!slot) return {kInvalidHandle, 0};
  if (slot->kind != Files::Kind::File) return {kOk, 0};
  struct stat st {};
  if (fstat(slot->fd, &st) != 0) return {DosCodeForErrno(errno, HostOperation::Other), 0};
  if (st.st_size > static_cast<off_t>(0xFFFFFFFFu)) return {kOk, 0xFFFFFFFFu};
  return {kOk, static_cast<std::uint32_t>(st.st_size)};
}

int Dos::Close(Handle handle) {
  std::optional<Files::Slot> slot = files_->Remove(handle);
  if (!slot) return kInvalidHandle;
  if (slot->kind == Files::Kind::Printer) return files_->AnyPrinterOpen() ? kOk : printer_->EndJob();
  if (slot->kind == Files::Kind::Null) return kOk;
  if (::close(slot->fd) != 0 && errno != EINTR) return DosCodeForErrno(errno, HostOperation::Write);
  return kOk;
}

int Dos::Erase(std::string_view name) {
  if (DeviceForName(name)) return kAccessDenied;
  Result<PathTarget> target = drives_->ResolveTarget(name);
  if (!target.ok()) return target.error;
  const PathTarget& t = target.value;
  if (t.name.empty()) return kAccessDenied;
  if (int bad = CheckGivenName(t.name)) return bad;
  if (!t.entry) return kFileNotFound;
  std::string path = t.HostPathOf(*t.entry);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return DosCodeForErrno(errno, HostOperation::OpenFile);
  if (S_ISLNK(st.st_mode)) {
    if (!drives_->Contained(t.folder.drive, path) || stat(path.c_str(), &st) != 0) return kFileNotFound;
  }
  if (!S_ISREG(st.st_mode) || !WritableByUs(st)) return kAccessDenied;
  if (int removed = RemoveErasedFile(path, host_.erase)) return removed;
  drives_->Listings().Invalidate(t.folder.host);
  return kOk;
}

Result<std::uint16_t> Dos::GetDeviceInfo(Handle handle) {
  Files::Slot* slot = files_->Get(handle);
  if (!slot) return {kInvalidHandle, 0};
  switch (slot->kind) {
    case Files::Kind::Printer: return {kOk, printer_->Info()};
    case Files::Kind::Null: return {kOk, 0x8084};
    case Files::Kind::File: break;
  }
  return {kOk, static_cast<std::uint16_t>((drives_->Current() - 'A') & 0x3F)};
}

int Dos::SetDeviceInfo(Handle handle, std::uint16_t info) {
  Files::Slot* slot = files_->Get(handle);
  if (!slot) return kInvalidHandle;
  if (slot->kind == Files::Kind::File) return kInvalidFunction;
  if (slot->kind == Files::Kind::Printer) printer_->SetRaw((info & kDeviceInfoRaw) != 0);
  return kOk;
}

int Dos::EndPrintJob() { return printer_->EndJob(); }

}  // namespace dos
