// A temporary folder tree for tests, made fresh and removed with everything in it.
#pragma once
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace test_support {

class TempTree {
 public:
  // mkdtemp overwrites the six X's in the buffer it is given, so the pattern sits in a writable
  // local string, which afterwards holds the name of the folder really made.
  explicit TempTree(std::string_view prefix = "vorla") {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~TempTree() {
    std::error_code ignored;
    // Folders a test made unreadable must be opened again before they can go.
    for (auto it = std::filesystem::recursive_directory_iterator(
             root_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      // chmod follows links, so a symlink is passed over: otherwise the mode of its target,
      // perhaps outside the tree, would change. The mode is set before increment, which is what
      // descends into the folder.
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0755);
    }
    chmod(root_.c_str(), 0755);
    std::filesystem::remove_all(root_, ignored);
  }
  // A copy would remove the same folder a second time, while the other object still used it.
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // With no argument the result is the root with a trailing slash, since joining an empty path
  // adds one.
  std::string Path(std::string_view relative = {}) const { return (root_ / relative).string(); }

  void File(std::string_view relative, std::string_view bytes = "x") const {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream out(root_ / relative, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void Folder(std::string_view relative) const { std::filesystem::create_directories(root_ / relative); }
  // A file that can't be opened reads as an empty string, so use Exists to tell missing from
  // empty.
  std::string Read(std::string_view relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(std::string_view relative) const { return std::filesystem::exists(root_ / relative); }

 private:
  std::filesystem::path root_;
};

}  // namespace test_support
