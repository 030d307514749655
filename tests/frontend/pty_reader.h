// Reading what a program in a pseudo-terminal writes, for the terminal frontend's tests.
#pragma once
#include <poll.h>
#include <unistd.h>

#include <string>

namespace frontend_test {

// Reads what the program writes until `text` has appeared after `from`, a bounded
// number of polls.
inline bool ReadUntil(int master, std::string& output, const std::string& text, std::size_t from = 0) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (output.find(text, from) != std::string::npos) return true;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 25) > 0) {
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      output.append(buffer, static_cast<std::size_t>(n));
    }
  }
  return output.find(text, from) != std::string::npos;
}

}  // namespace frontend_test
