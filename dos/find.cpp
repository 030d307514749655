// Find first / find next over a listing taken when the search starts.
#include <algorithm>
#include <ctime>

#include "dos/drives.h"
#include "dos/names.h"

namespace dos {

class SearchState {
 public:
  DriveFolder folder;  // its store stays open while the search goes on
  std::shared_ptr<const FolderListing> listing;
  FcbName pattern{};
  std::uint8_t mask = 0;
  int dots = 0;           // "." and ".." still to report (subdirectories only)
  std::size_t next = 0;   // the next listing entry
};

namespace {

constexpr std::uint8_t kMaskable = kHidden | kSystem | kDirectory;

void FillTimes(SearchRecord& record, std::time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  record.date = PackDate(DosDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday});
  record.time = PackTime(DosTime{local.tm_hour, local.tm_min, local.tm_sec, 0});
}

// The next entry that matches, into record; false when there is none.
bool Advance(SearchState& s, SearchRecord& record) {
  while (s.dots > 0) {
    std::string name = s.dots == 2 ? "." : "..";
    --s.dots;
    if (!(s.mask & kDirectory) || !MatchesPattern(s.pattern, name)) continue;
    record.name = name;
    record.attributes = kDirectory;
    record.size = 0;
    FillTimes(record, s.folder.modified);
    return true;
  }
  const std::vector<FolderEntry>& entries = s.listing->entries;
  while (s.next < entries.size()) {
    const FolderEntry& e = entries[s.next++];
    if (!MatchesPattern(s.pattern, e.short_name)) continue;
    // Entries gone since the listing, and links that lead out of the drive or nowhere,
    // are not there.
    Result<EntryInfo> info = s.folder.store->Stat(s.folder.inner, e.host);
    if (!info.ok()) continue;
    if ((info.value.attributes & kMaskable & ~s.mask) != 0) continue;
    record.name = e.short_name;
    record.attributes = info.value.attributes;
    record.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(info.value.size, 0xFFFFFFFFu));
    FillTimes(record, info.value.modified);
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
  state->dots = target.value.folder.parts.empty() ? 0 : 2;
  state->folder = std::move(target.value.folder);
  state->listing = std::move(target.value.listing);
  state->pattern = *fcb;
  state->mask = attributes;
  if (!Advance(*state, record)) return kNoMoreFiles;
  record.state = std::move(state);
  return kOk;
}

int Dos::FindNext(SearchRecord& record) {
  if (!record.state) return kNoMoreFiles;
  if (!Advance(*record.state, record)) {
    record.state.reset();
    return kNoMoreFiles;
  }
  return kOk;
}

}  // namespace dos
