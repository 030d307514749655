// A temporary folder tree mapped as drive C, and a fresh Dos over it.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "dos/environment.h"
#include "tests/support/dos_setup.h"
#include "tests/support/temp_tree.h"

namespace dos_test {

using test_support::TempTree;

inline dos::HostSetup SetupFor(const std::string& c_root, const std::string& start = {}) {
  return test_support::DriveCSetup(c_root, start);
}

// A machine and a Dos over a temporary tree.
struct DosOver {
  explicit DosOver(dos::HostSetup host) : machine(pc::Machine::Virtual()), dos(*machine, std::move(host)) {}
  std::unique_ptr<pc::Machine> machine;
  dos::Dos dos;
};

// A 16 KB environment block in the Dos's memory holding the strings; its segment.
inline std::uint16_t EnvironmentBlock(dos::Dos& dos, const std::vector<std::string>& strings) {
  const std::vector<std::uint8_t> bytes = dos::BuildEnvironmentBlock(strings);
  const dos::Result<std::uint16_t> block = dos.Allocate(0x400);
  std::copy(bytes.begin(), bytes.end(), dos.Block(block.value).begin());
  return block.value;
}

inline bool RunningAsRoot() { return geteuid() == 0; }

}  // namespace dos_test
