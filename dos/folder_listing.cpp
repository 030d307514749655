#include "dos/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "dos/names.h"

namespace dos {
namespace {

// Host file times are kept in coarse steps; a change within this long of a listing may
// carry the same times as the listing saw.
constexpr long long kTimeStepNanos = 100'000'000;

long long Nanos(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec; }

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

const FolderEntry* FolderListing::Find(std::string_view given) const {
  auto it = by_short.find(UpperCp437(given));
  if (it != by_short.end()) return &entries[it->second];
  return FindHost(given);
}

const FolderEntry* FolderListing::FindHost(std::string_view host) const {
  auto it = by_host.find(std::string(host));
  return it == by_host.end() ? nullptr : &entries[it->second];
}

std::shared_ptr<FolderListing> MakeListing(std::vector<std::string> names, const RememberedNames* remembered) {
  std::sort(names.begin(), names.end());
  auto listing = std::make_shared<FolderListing>();
  std::vector<std::string> shorts = AssignShortNames(names, remembered);
  listing->entries.reserve(names.size());
  listing->by_short.reserve(names.size());
  listing->by_host.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    listing->entries.push_back(FolderEntry{std::move(names[i]), std::move(shorts[i])});
    listing->by_short.emplace(listing->entries[i].short_name, i);
    listing->by_host.emplace(listing->entries[i].host, i);
  }
  return listing;
}

RememberedNames GeneratedNames(const FolderListing& listing) {
  RememberedNames names;
  for (const FolderEntry& entry : listing.entries) {
    if (entry.short_name.find('~') != std::string::npos) names.emplace(entry.host, entry.short_name);
  }
  return names;
}

Result<std::shared_ptr<const FolderListing>> ReadFolder(const std::string& folder, const RememberedNames* remembered) {
  // A folder we may read but not search lists names we could not look at; DOS would not
  // let us in at all.
  if (faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0) {
    return {DosCodeForErrno(errno, HostOperation::Lookup), nullptr};
  }
  DIR* dir = opendir(folder.c_str());
  if (!dir) return {DosCodeForErrno(errno, HostOperation::Lookup), nullptr};
  std::vector<std::string> names;
  errno = 0;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  int error = errno;
  closedir(dir);
  if (error != 0) return {DosCodeForErrno(error, HostOperation::Read), nullptr};
  return {kOk, MakeListing(std::move(names), remembered)};
}

Result<std::shared_ptr<const FolderListing>> ListingCache::Get(const std::string& folder) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return {DosCodeForErrno(errno, HostOperation::Lookup), nullptr};
  if (!S_ISDIR(st.st_mode)) return {kPathNotFound, nullptr};
  auto it = cache_.find(folder);
  if (it != cache_.end() && it->second.trusted && it->second.device == st.st_dev &&
      it->second.inode == st.st_ino && SameTime(it->second.modified, st.st_mtim) &&
      SameTime(it->second.changed, st.st_ctim)) {
    return {kOk, it->second.listing};
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  RememberedNames& remembered = remembered_[folder];
  Result<std::shared_ptr<const FolderListing>> read = ReadFolder(folder, &remembered);
  if (!read.ok()) {
    cache_.erase(folder);
    return read;
  }
  remembered = GeneratedNames(*read.value);
  if (cache_.size() >= kMaxFolders) cache_.clear();
  Cached& cached = cache_[folder];
  cached.listing = read.value;
  cached.device = st.st_dev;
  cached.inode = st.st_ino;
  cached.modified = st.st_mtim;
  cached.changed = st.st_ctim;
  cached.trusted = std::max(Nanos(st.st_mtim), Nanos(st.st_ctim)) + kTimeStepNanos < Nanos(now);
  return read;
}

}  // namespace dos
