// Which files are archives the DOS services can open as folders, told by the name alone
// so that listing a folder never opens a file.
#pragma once
#include <string_view>

namespace dos {

// ZIP, LZH/LHA, RAR, 7Z, TAR and compressed TARs (TGZ, TAR.GZ, TBZ, TAR.BZ2, TXZ, TAR.XZ),
// without regard to case.
bool IsArchiveName(std::string_view name);

}  // namespace dos
