/*
 * Turns a host entry's mode, owner and name into DOS attribute bits. Only regular files can come
 * out read-only, and that bit rests on WritableByUs.
 */
#include "dos/attributes.h"

#include <unistd.h>

#include <vector>

#include "dos/dos.h"

namespace dos {
namespace {

bool InOurGroups(gid_t gid) {
  // Asked apart from the list below, since getgroups may leave the effective group out.
  if (gid == getegid()) return true;
  int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  count = getgroups(count, groups.data());
  for (int i = 0; i < count; ++i) {
    if (groups[static_cast<std::size_t>(i)] == gid) return true;
  }
  return false;
}

}  // namespace

bool WritableByUs(const struct stat& st) {
  uid_t uid = geteuid();
  if (uid == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  // The first class that fits decides alone: the owner of a file with mode 0464 may not write it,
  // though its group may.
  if (st.st_uid == uid) return (st.st_mode & S_IWUSR) != 0;
  if (InOurGroups(st.st_gid)) return (st.st_mode & S_IWGRP) != 0;
  return (st.st_mode & S_IWOTH) != 0;
}

std::uint8_t DosAttributes(std::string_view host_name, const struct stat& st) {
  std::uint8_t attributes = 0;
  if (S_ISDIR(st.st_mode)) {
    attributes |= kDirectory;
  } else if (S_ISREG(st.st_mode)) {
    attributes |= kArchive;
    if (!WritableByUs(st)) attributes |= kReadOnly;
  } else {
    attributes |= kSystem;
  }
  if (!host_name.empty() && host_name.front() == '.') attributes |= kHidden;
  return attributes;
}

}  // namespace dos
