#include "dos/drives.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace dos {
namespace {

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string out(real);
  std::free(real);
  return out;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// inner lies at or below outer (both without symbolic links).
bool Below(const std::string& outer, const std::string& inner) {
  if (outer == "/") return !inner.empty() && inner.front() == '/';
  return inner == outer || (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
                            inner[outer.size()] == '/');
}

}  // namespace

std::string PathTarget::HostPathOf(const FolderEntry& e) const {
  return folder.host == "/" ? "/" + e.host : folder.host + "/" + e.host;
}

Dos::Drives::Drives(const std::vector<std::pair<char, std::string>>& drives, const std::string& start_folder) {
  for (const auto& [letter, folder] : drives) {
    char upper = static_cast<char>(UpperCp437(static_cast<std::uint8_t>(letter)));
    if (upper < 'A' || upper > 'Z') continue;
    std::size_t last = folder.find_last_not_of('/');
    std::string root = last == std::string::npos ? std::string("/") : folder.substr(0, last + 1);
    Drive& drive = drives_[static_cast<std::size_t>(upper - 'A')].emplace();
    drive.real_root = RealPath(root);
    if (drive.real_root.empty()) drive.real_root = root;
    drive.root = std::move(root);
  }
  // The start directory: the drive whose folder holds the start folder most closely.
  std::string start = RealPath(start_folder);
  std::size_t best = 0;
  bool found = false;
  for (std::size_t i = 0; i < drives_.size(); ++i) {
    if (!drives_[i] || start.empty() || !Below(drives_[i]->real_root, start)) continue;
    std::size_t length = drives_[i]->real_root.size();
    if (found && length <= best) continue;
    found = true;
    best = length;
    current_ = static_cast<char>('A' + i);
  }
  if (found) {
    Drive& drive = *Find(current_);
    std::string rest = start.substr(drive.real_root == "/" ? 0 : drive.real_root.size());
    std::size_t pos = 0;
    while (pos < rest.size()) {
      std::size_t end = rest.find('/', pos);
      if (end == std::string::npos) end = rest.size();
      if (end > pos) drive.current.push_back(rest.substr(pos, end - pos));
      pos = end + 1;
    }
  } else if (!Find('C')) {
    for (std::size_t i = 0; i < drives_.size(); ++i) {
      if (drives_[i]) {
        current_ = static_cast<char>('A' + i);
        break;
      }
    }
  }
}

Dos::Drives::Drive* Dos::Drives::Find(char drive) {
  char upper = static_cast<char>(UpperCp437(static_cast<std::uint8_t>(drive)));
  if (upper < 'A' || upper > 'Z') return nullptr;
  auto& slot = drives_[static_cast<std::size_t>(upper - 'A')];
  return slot ? &*slot : nullptr;
}

const Dos::Drives::Drive* Dos::Drives::Find(char drive) const {
  return const_cast<Drives*>(this)->Find(drive);
}

bool Dos::Drives::Mapped(char drive) const { return Find(drive) != nullptr; }

const std::string& Dos::Drives::Root(char drive) const {
  static const std::string kNone;
  const Drive* d = Find(drive);
  return d ? d->root : kNone;
}

std::string Dos::Drives::Join(const std::string& root, const std::vector<std::string>& parts) {
  std::string out = root;
  for (const std::string& part : parts) {
    if (out.empty() || out.back() != '/') out += '/';
    out += part;
  }
  return out;
}

bool Dos::Drives::Contained(char drive, const std::string& host_path) const {
  const Drive* d = Find(drive);
  if (!d) return false;
  std::string real = RealPath(host_path);
  return !real.empty() && Below(d->real_root, real);
}

Result<std::string> Dos::Drives::CurrentDirectory(char drive) {
  if (drive == 0) drive = current_;
  Drive* d = Find(drive);
  if (!d) return {kInvalidDrive, {}};
  std::string out;
  out += static_cast<char>(UpperCp437(static_cast<std::uint8_t>(drive)));
  out += ":\\";
  std::vector<std::string> walked;
  for (std::size_t i = 0; i < d->current.size(); ++i) {
    if (i > 0) out += '\\';
    std::string shown;
    Result<std::shared_ptr<const FolderListing>> listing = listings_.Get(Join(d->root, walked));
    if (listing.ok()) {
      if (const FolderEntry* e = listing.value->FindHost(d->current[i])) shown = e->short_name;
    }
    // A folder that has gone since it was entered still shows where we are.
    if (shown.empty()) shown = UpperCp437(HostNameToCp437(d->current[i]));
    out += shown;
    walked.push_back(d->current[i]);
  }
  return {kOk, out};
}

Result<DriveFolder> Dos::Drives::ResolveFolder(const DosPath& path) {
  char letter = path.drive ? path.drive : current_;
  Drive* d = Find(letter);
  if (!d) return {kInvalidDrive, {}};
  if (!IsFolder(d->root)) return {kDriveNotReady, {}};
  DriveFolder out;
  out.drive = static_cast<char>(UpperCp437(static_cast<std::uint8_t>(letter)));
  if (!path.absolute) out.parts = d->current;
  for (const std::string& part : path.parts) {
    if (part == ".") continue;
    if (part == "..") {
      if (out.parts.empty()) return {kPathNotFound, {}};
      out.parts.pop_back();
      continue;
    }
    for (char c : part) {
      std::uint8_t b = static_cast<std::uint8_t>(c);
      if (b != '.' && IsForbiddenNameByte(b)) return {kPathNotFound, {}};
    }
    Result<std::shared_ptr<const FolderListing>> listing = listings_.Get(Join(d->root, out.parts));
    if (!listing.ok()) return {listing.error == kAccessDenied ? kAccessDenied : kPathNotFound, {}};
    const FolderEntry* e = listing.value->Find(part);
    if (!e) return {kPathNotFound, {}};
    out.parts.push_back(e->host);
    if (!IsFolder(Join(d->root, out.parts))) return {kPathNotFound, {}};
  }
  out.host = Join(d->root, out.parts);
  if (!IsFolder(out.host)) return {kPathNotFound, {}};
  if (!Contained(out.drive, out.host)) return {kPathNotFound, {}};
  return {kOk, std::move(out)};
}

Result<PathTarget> Dos::Drives::ResolveTarget(std::string_view dos_path) {
  std::optional<DosPath> path = SplitDosPath(dos_path);
  if (!path) return {kPathNotFound, {}};
  PathTarget target;
  if (!path->parts.empty() && path->parts.back() != "." && path->parts.back() != "..") {
    target.name = path->parts.back();
    path->parts.pop_back();
  }
  Result<DriveFolder> folder = ResolveFolder(*path);
  if (!folder.ok()) return {folder.error, {}};
  target.folder = std::move(folder.value);
  Result<std::shared_ptr<const FolderListing>> listing = listings_.Get(target.folder.host);
  if (!listing.ok()) return {listing.error, {}};
  target.listing = std::move(listing.value);
  if (!target.name.empty()) target.entry = target.listing->Find(target.name);
  return {kOk, std::move(target)};
}

int Dos::Drives::ChangeDirectory(std::string_view path) {
  if (path.empty()) return kOk;
  std::optional<DosPath> split = SplitDosPath(path);
  if (!split) return kPathNotFound;
  Result<DriveFolder> folder = ResolveFolder(*split);
  if (!folder.ok()) return folder.error;
  Drive* d = Find(folder.value.drive);
  d->current = std::move(folder.value.parts);
  if (split->drive) current_ = split->drive;
  return kOk;
}

}  // namespace dos
