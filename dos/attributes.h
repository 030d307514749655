// The DOS attributes of a host entry.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string_view>

namespace dos {

// Whether the program may write the file: the permission bits that apply to us (root
// included, so a file marked read-only stays read-only in DOS terms).
bool WritableByUs(const struct stat& st);

// Directory, hidden (a host dot-file), read-only, archive (every ordinary file); entries
// that are neither folders nor regular files (FIFOs, devices, sockets) are system files,
// so they never show up as ordinary files.
std::uint8_t DosAttributes(std::string_view host_name, const struct stat& st);

}  // namespace dos
