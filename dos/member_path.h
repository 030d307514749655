// Where an archive member's name puts it inside its archive. The name is the archive's
// own (slashes or backslashes between parts); whatever it says, the result stays inside
// the archive: no part is "..", ".", empty or a drive letter.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// The folders and the name of a member, outermost first. A leading "/", "\" or drive
// letter ("C:", "C:\") is dropped; "." and empty parts are dropped; a name that climbs
// with ".." anywhere is put at the archive's root under its last part. Empty when
// nothing usable is left ("..", "/", "C:").
std::optional<std::vector<std::string>> SafeMemberPath(std::string_view name);

}  // namespace dos
