// The entries of one host folder with their DOS short names, and a cache of listings so
// that a lookup by name in a large folder does not read the folder again each time.
#pragma once
#include <sys/types.h>

#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos/dos.h"
#include "dos/names.h"

namespace dos {

struct FolderEntry {
  std::string host;        // the name in its folder: the host name, or a member's name in an archive (UTF-8)
  std::string short_name;  // the DOS name, upper case, CP437
};

struct FolderListing {
  std::vector<FolderEntry> entries;  // ascending host-name byte order
  std::unordered_map<std::string, std::size_t> by_short;
  std::unordered_map<std::string, std::size_t> by_host;

  // A name given by the program: its short name without regard to case, else (for long
  // names typed on a host command line) the exact host name.
  const FolderEntry* Find(std::string_view given) const;
  const FolderEntry* FindHost(std::string_view host) const;
};

// A listing of the given names (in any order, each once), with short names given as for a
// host folder, keeping the generated names remembered for it.
std::shared_ptr<FolderListing> MakeListing(std::vector<std::string> names, const RememberedNames* remembered = nullptr);

// The generated names of a listing, to be remembered for its folder.
RememberedNames GeneratedNames(const FolderListing& listing);

// Reads a folder into a listing (no cache), keeping the generated names remembered for it.
// 5 for a folder that cannot be read or searched.
Result<std::shared_ptr<const FolderListing>> ReadFolder(const std::string& folder,
                                                        const RememberedNames* remembered = nullptr);

class ListingCache {
 public:
  // A listing that is current: a cached one is used only while the folder's identity and
  // change times are the same, and only when those times were old enough at reading for
  // a later change to be sure to move them.
  Result<std::shared_ptr<const FolderListing>> Get(const std::string& folder);
  // Our own changes to a folder.
  void Invalidate(const std::string& folder) { cache_.erase(folder); }

 private:
  struct Cached {
    std::shared_ptr<const FolderListing> listing;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{}, changed{};
    bool trusted = false;
  };
  static constexpr std::size_t kMaxFolders = 64;
  std::unordered_map<std::string, Cached> cache_;
  // Generated short names handed out per folder, kept for the whole run (they outlive
  // the cache): a directory the program stands in keeps its name even when the folder
  // around it changes, as names on a real disk do.
  std::unordered_map<std::string, RememberedNames> remembered_;
};

}  // namespace dos
