// The DOS services over one host folder as drive C, with a fixed local time: what tests
// and benchmarks of the services start from.
#pragma once
#include <string>

#include "dos/dos.h"

namespace test_support {

inline dos::HostSetup DriveCSetup(const std::string& c_root, const std::string& start = {}) {
  dos::HostSetup host;
  host.drives = {{'C', c_root}};
  host.start_folder = start.empty() ? c_root : start;
  host.environment = {"COMSPEC=C:\\COMMAND.COM", "PROMPT=$P$G", "PATH=/usr/bin:/bin"};
  host.clock = [] { return dos::LocalDateTime{{1996, 6, 15, 6}, {13, 45, 30, 50}}; };
  return host;
}

}  // namespace test_support
