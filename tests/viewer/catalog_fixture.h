// A DOS over a fresh host folder mapped as drive C:, for the catalog's tests and
// benchmark.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "dos/dos.h"
#include "pc/machine.h"

namespace viewer::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorla-catalog-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  void Directory(std::string_view name) const { std::filesystem::create_directories(path_ / name); }
  void File(std::string_view name, std::string_view bytes = "x") const {
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path path_;
};

// A 128-byte SAUCE record with the given title and author (blank-filled).
inline std::string SauceBytes(std::string_view title, std::string_view author) {
  std::string record(128, '\0');
  record.replace(0, 7, "SAUCE00");
  record.replace(7, 35, std::string(35, ' '));
  record.replace(7, title.size(), title);
  record.replace(42, 20, std::string(20, ' '));
  record.replace(42, author.size(), author);
  return record;
}

struct DosOver {
  explicit DosOver(const TempFolder& folder) : DosOver(folder.Path()) {}
  explicit DosOver(const std::filesystem::path& folder) {
    dos::HostSetup host;
    host.drives = {{'C', folder.string()}};
    host.start_folder = folder.string();
    host.clock = [] { return dos::LocalDateTime{}; };
    dos = std::make_unique<dos::Dos>(*machine, std::move(host));
  }
  std::unique_ptr<pc::Machine> machine = pc::Machine::Virtual();
  std::unique_ptr<dos::Dos> dos;
};

}  // namespace viewer::testing
