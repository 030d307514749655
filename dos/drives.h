// Drive letters mapped to host folders, the current drive and the current directory of
// each drive, and the resolution of DOS paths to host paths that never leave a drive.
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos.h"
#include "dos/folder_listing.h"
#include "dos/names.h"

namespace dos {

// A folder inside a drive.
struct DriveFolder {
  char drive = 0;
  std::vector<std::string> parts;  // host names below the drive's folder
  std::string host;                // the host path
};

// The folder part of a path resolved, and the last name as given (empty when the path
// names the folder itself).
struct PathTarget {
  DriveFolder folder;
  std::string name;
  std::shared_ptr<const FolderListing> listing;
  const FolderEntry* entry = nullptr;  // the entry the name finds, if any
  std::string HostPathOf(const FolderEntry& e) const;
};

class Dos::Drives {
 public:
  Drives(const std::vector<std::pair<char, std::string>>& drives, const std::string& start_folder);

  char Current() const { return current_; }
  bool Mapped(char drive) const;
  // The host folder of a drive (empty when unmapped).
  const std::string& Root(char drive) const;

  Result<std::string> CurrentDirectory(char drive);
  int ChangeDirectory(std::string_view path);

  // Every part must be an existing folder; ".." may not climb above the drive's folder.
  Result<DriveFolder> ResolveFolder(const DosPath& path);
  // The folder part resolved, the last part looked up in its listing.
  Result<PathTarget> ResolveTarget(std::string_view dos_path);
  // The host path, after symbolic links, lies inside the drive's folder.
  bool Contained(char drive, const std::string& host_path) const;

  ListingCache& Listings() { return listings_; }

 private:
  struct Drive {
    std::string root;       // as mapped
    std::string real_root;  // after symbolic links
    std::vector<std::string> current;
  };
  Drive* Find(char drive);
  const Drive* Find(char drive) const;
  static std::string Join(const std::string& root, const std::vector<std::string>& parts);

  std::array<std::optional<Drive>, 26> drives_;
  char current_ = 'C';
  ListingCache listings_;
};

}  // namespace dos
