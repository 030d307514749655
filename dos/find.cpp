// Find first / find next over a listing taken when the search starts.
#include <sys/stat.h>

#include <ctime>

#include "dos/attributes.h"
#include "dos/drives.h"
#include "dos/names.h"

namespace dos {

class SearchState {
 public:
  char drive = 0;
  std::string folder;  // host path
  std::shared_ptr<const FolderListing> listing;
  FcbName pattern{};
  std::uint8_t mask = 0;
  int dots = 0;           // "." and ".." still to report (subdirectories only)
  std::size_t next = 0;   // the next listing entry
};

namespace {

constexpr std::uint8_t kMaskable = kHidden | kSystem | kDirectory;

void FillTimes(SearchRecord& record, const struct stat& st) {
  std::tm local{};
  time_t seconds = st.st_mtim.tv_sec;
  localtime_r(&seconds, &local);
  record.date = PackDate(DosDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday});
  record.time = PackTime(DosTime{local.tm_hour, local.tm_min, local.tm_sec, 0});
}

// The next entry that matches, into record; false when there is none.
bool Advance(Dos::Drives& drives, SearchState& s, SearchRecord& record) {
  while (s.dots > 0) {
    std::string name = s.dots == 2 ? "." : "..";
    --s.dots;
    if (!(s.mask & kDirectory) || !MatchesPattern(s.pattern, name)) continue;
    struct stat st {};
    std::string path = name == "." ? s.folder : s.folder + "/..";
    if (stat(path.c_str(), &st) != 0) continue;
    record.name = name;
    record.attributes = kDirectory;
    record.size = 0;
    FillTimes(record, st);
    return true;
  }
  const std::vector<FolderEntry>& entries = s.listing->entries;
  while (s.next < entries.size()) {
    const FolderEntry& e = entries[s.next++];
    if (!MatchesPattern(s.pattern, e.short_name)) continue;
    std::string path = s.folder == "/" ? "/" + e.host : s.folder + "/" + e.host;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) continue;  // gone since the listing
    if (S_ISLNK(st.st_mode)) {
      // Links that lead out of the drive or nowhere are not there.
      if (!drives.Contained(s.drive, path) || stat(path.c_str(), &st) != 0) continue;
    }
    std::uint8_t attributes = DosAttributes(e.host, st);
    if ((attributes & kMaskable & ~s.mask) != 0) continue;
    record.name = e.short_name;
    record.attributes = attributes;
    record.size = S_ISREG(st.st_mode)
                      ? static_cast<std::uint32_t>(std::min<off_t>(st.st_size, static_cast<off_t>(0xFFFFFFFFu)))
                      : 0;
    FillTimes(record, st);
    return true;
  }
  return false;
}

}  // namespace

int Dos::FindFirst(std::string_view pattern, std::uint8_t attributes, SearchRecord& record) {
  record.state.reset();
  Result<PathTarget> target = drives_->ResolveTarget(pattern);
  if (!target.ok()) return target.error;
  if (target.value.name.empty()) return kNoMoreFiles;
  std::optional<FcbName> fcb = ParsePattern(target.value.name);
  if (!fcb) return kPathNotFound;
  // A volume label is all DOS looks for with that bit alone; these drives have none.
  if (attributes == kVolumeLabel) return kNoMoreFiles;
  auto state = std::make_shared<SearchState>();
  state->drive = target.value.folder.drive;
  state->folder = target.value.folder.host;
  state->listing = target.value.listing;
  state->pattern = *fcb;
  state->mask = attributes;
  state->dots = target.value.folder.parts.empty() ? 0 : 2;
  if (!Advance(*drives_, *state, record)) return kNoMoreFiles;
  record.state = std::move(state);
  return kOk;
}

int Dos::FindNext(SearchRecord& record) {
  if (!record.state) return kNoMoreFiles;
  if (!Advance(*drives_, *record.state, record)) {
    record.state.reset();
    return kNoMoreFiles;
  }
  return kOk;
}

}  // namespace dos
