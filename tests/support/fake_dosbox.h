// A stand-in for DOSBox, written by the test into a folder of its own: it writes the
// arguments it got, one a line, to dosbox.txt in the folder it is told to mount as C:
// (so the file shows up in the program's folder only when the mount leads there), and
// ends with the exit code given.
#pragma once
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"

namespace test_support {

class FakeDosBox {
 public:
  explicit FakeDosBox(int exit_code = 0) {
    tree_.File("dosbox",
               "#!/bin/sh\n"
               "for a in \"$@\"; do case \"$a\" in \"MOUNT C \"*) c=${a#MOUNT C };; esac; done\n"
               "[ -n \"$c\" ] || exit 99\n"
               "printf '%s\\n' \"$@\" > \"$c/dosbox.txt\"\n"
               "exit " + std::to_string(exit_code) + "\n");
    chmod(Path().c_str(), 0755);
  }
  // The program; its folder holds nothing else, for PATH.
  std::string Path() const { return tree_.Path("dosbox"); }
  std::string Folder() const { return tree_.Path(); }

 private:
  TempTree tree_{"fake-dosbox"};
};

// The lines of a text, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace test_support
