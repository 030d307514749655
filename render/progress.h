// What a run tells the person who started it. On a terminal: one progress line (files
// done of all, the rate, the time left) kept up to date on standard error, and a summary
// at the end. Off a terminal: only the messages about files (errors and warnings).
#pragma once
#include <chrono>
#include <cstddef>
#include <string>

namespace render {

struct Tally {
  std::size_t written = 0, skipped = 0, failed = 0;
  std::size_t Done() const { return written + skipped + failed; }
};

class Progress {
 public:
  Progress(std::size_t total, bool terminal);
  // A message about one file, above the progress line.
  void Message(const std::string& line);
  void Count(const Tally& tally);
  void Finish(const Tally& tally);

  // The progress line for these figures (for tests): "12/40 files  3.5 files/s  0:08 left".
  static std::string Line(std::size_t done, std::size_t total, double seconds);
  static std::string Summary(const Tally& tally, double seconds);

 private:
  double Seconds() const;
  void Show(const std::string& text);

  std::size_t total_;
  bool terminal_;
  bool line_shown_ = false;
  std::chrono::steady_clock::time_point start_, last_shown_;
  Tally tally_;
};

}  // namespace render
