// The user's trash in a temporary folder, for every test that erases: XDG_DATA_HOME and
// HOME point into it while the object lives, so that no test reaches the real trash.
#pragma once
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_tree.h"

namespace test_support {

class ScopedTrashHome {
 public:
  ScopedTrashHome() = default;
  ScopedTrashHome(const ScopedTrashHome&) = delete;
  ScopedTrashHome& operator=(const ScopedTrashHome&) = delete;

  // The home trash: $XDG_DATA_HOME/Trash.
  std::string Trash(std::string_view relative = {}) const {
    return tree_.Path("data/Trash") + (relative.empty() ? "" : "/" + std::string(relative));
  }
  const TempTree& Tree() const { return tree_; }

 private:
  static std::string Made(const TempTree& tree, const char* folder) {
    tree.Folder(folder);
    return tree.Path(folder);
  }
  TempTree tree_{"vorla-trash"};
  ScopedEnv data_{"XDG_DATA_HOME", Made(tree_, "data")};
  ScopedEnv home_{"HOME", Made(tree_, "home")};
};

}  // namespace test_support
