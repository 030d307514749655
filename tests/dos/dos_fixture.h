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

inline bool RunningAsRoot() { return geteuid() == 0; }

}  // namespace dos_test
