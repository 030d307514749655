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
#include "tests/support/temp_tree.h"
#include "pc/machine.h"

namespace viewer::testing {

using TempFolder = test_support::TempTree;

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
  explicit DosOver(const TempFolder& folder) : DosOver(folder.Root()) {}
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
