// A temporary folder tree mapped as drive C, and a fresh Dos over it.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "dos/dos.h"

namespace dos_test {

class TempTree {
 public:
  TempTree() {
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "dos-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    root_ = made;
  }
  ~TempTree() {
    std::error_code ignored;
    // Folders made unreadable by a test must be opened again before they can go.
    for (auto it = std::filesystem::recursive_directory_iterator(
             root_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0755);
    }
    chmod(root_.c_str(), 0755);
    std::filesystem::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& Root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  void File(const std::string& relative, const std::string& content = "x") const {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    std::ofstream(Path(relative), std::ios::binary) << content;
  }
  void Folder(const std::string& relative) const { std::filesystem::create_directories(Path(relative)); }
  std::string Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(Path(relative)); }

 private:
  std::string root_;
};

inline dos::HostSetup SetupFor(const std::string& c_root, const std::string& start = {}) {
  dos::HostSetup host;
  host.drives = {{'C', c_root}};
  host.start_folder = start.empty() ? c_root : start;
  host.environment = {"COMSPEC=C:\\COMMAND.COM", "PROMPT=$P$G", "PATH=/usr/bin:/bin"};
  host.clock = [] { return dos::LocalDateTime{{1996, 6, 15, 6}, {13, 45, 30, 50}}; };
  return host;
}

// A machine and a Dos over a temporary tree.
struct DosOver {
  explicit DosOver(dos::HostSetup host) : machine(pc::Machine::Virtual()), dos(*machine, std::move(host)) {}
  std::unique_ptr<pc::Machine> machine;
  dos::Dos dos;
};

inline bool RunningAsRoot() { return geteuid() == 0; }

}  // namespace dos_test
