// The user's trash in a temporary folder, for every test that erases: XDG_DATA_HOME and
// HOME point into it while the object lives, so that no test reaches the real trash.
#pragma once
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/temp_tree.h"

namespace test_support {

class ScopedTrashHome {
 public:
  ScopedTrashHome() : old_data_(Get("XDG_DATA_HOME")), old_home_(Get("HOME")) {
    tree_.Folder("home");
    tree_.Folder("data");
    setenv("XDG_DATA_HOME", tree_.Path("data").c_str(), 1);
    setenv("HOME", tree_.Path("home").c_str(), 1);
  }
  ~ScopedTrashHome() {
    Put("XDG_DATA_HOME", old_data_);
    Put("HOME", old_home_);
  }
  ScopedTrashHome(const ScopedTrashHome&) = delete;
  ScopedTrashHome& operator=(const ScopedTrashHome&) = delete;

  // The home trash: $XDG_DATA_HOME/Trash.
  std::string Trash(std::string_view relative = {}) const {
    return tree_.Path("data/Trash") + (relative.empty() ? "" : "/" + std::string(relative));
  }
  const TempTree& Tree() const { return tree_; }

 private:
  static std::optional<std::string> Get(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void Put(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  TempTree tree_{"vorla-trash"};
  std::optional<std::string> old_data_, old_home_;
};

}  // namespace test_support
