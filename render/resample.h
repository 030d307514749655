// Lines of RGB pixels (three bytes a pixel) resized on their way to the PNG, one line at
// a time and in integer arithmetic, so every run gives the same bytes.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace render {

// Takes the next line; false stops the picture (the sink has set its error).
using RgbLineSink = std::function<bool(const std::uint8_t* rgb)>;

// The window's 4:3 scaling, in the vertical only: each line repeated to the largest whole
// multiple that fits, then one linear pass to the target height (a line blends with the
// next only where they differ, so flat areas stay sharp).
class SharpBilinearLines {
 public:
  SharpBilinearLines(int width, int source_lines, int target_lines, RgbLineSink next);
  bool Line(const std::uint8_t* rgb);

 private:
  bool Emit(int y);

  int source_lines_, target_lines_, prescale_;
  RgbLineSink next_;
  std::vector<std::uint8_t> previous_, current_, out_;
  int received_ = 0, emitted_ = 0;
};

// Area averaging: every target pixel is the mean of the source area it covers, parts of
// pixels weighed by how much of them it covers.
class AreaAverage {
 public:
  AreaAverage(int source_width, int source_height, int target_width, int target_height, RgbLineSink next);
  bool Line(const std::uint8_t* rgb);

 private:
  bool Emit(std::vector<std::uint64_t>& sums);

  int sw_, sh_, tw_, th_;
  RgbLineSink next_;
  std::vector<std::uint64_t> row_, first_, second_;  // one source line reduced; two target lines
  std::vector<std::uint8_t> out_;
  int received_ = 0, emitted_ = 0;
};

}  // namespace render
