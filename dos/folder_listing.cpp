#include "dos/folder_listing.h"

#include <dirent.h>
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

Result<std::shared_ptr<const FolderListing>> ReadFolder(const std::string& folder, const RememberedNames* remembered) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return {DosCodeForErrno(errno, HostOperation::Lookup), nullptr};
  auto listing = std::make_shared<FolderListing>();
  errno = 0;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    listing->entries.push_back(FolderEntry{std::string(name), {}, entry->d_type});
  }
  int error = errno;
  closedir(dir);
  if (error != 0) return {DosCodeForErrno(error, HostOperation::Read), nullptr};
  std::sort(listing->entries.begin(), listing->entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.host < b.host; });
  std::vector<std::string> hosts;
  hosts.reserve(listing->entries.size());
  for (const FolderEntry& e : listing->entries) hosts.push_back(e.host);
  std::vector<std::string> shorts = AssignShortNames(hosts, remembered);
  listing->by_short.reserve(shorts.size());
  listing->by_host.reserve(shorts.size());
  for (std::size_t i = 0; i < shorts.size(); ++i) {
    listing->entries[i].short_name = std::move(shorts[i]);
    listing->by_short.emplace(listing->entries[i].short_name, i);
    listing->by_host.emplace(listing->entries[i].host, i);
  }
  return {kOk, std::move(listing)};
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
  remembered.clear();
  for (const FolderEntry& entry : read.value->entries) {
    if (entry.short_name.find('~') != std::string::npos) remembered.emplace(entry.host, entry.short_name);
  }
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
