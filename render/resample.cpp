#include "render/resample.h"

#include <algorithm>

namespace render {

SharpBilinearLines::SharpBilinearLines(int width, int source_lines, int target_lines, RgbLineSink next)
    : source_lines_(source_lines),
      target_lines_(target_lines),
      prescale_(std::max(1, target_lines / std::max(1, source_lines))),
      next_(std::move(next)),
      previous_(static_cast<std::size_t>(width) * 3),
      current_(static_cast<std::size_t>(width) * 3),
      out_(static_cast<std::size_t>(width) * 3) {}

bool SharpBilinearLines::Line(const std::uint8_t* rgb) {
  std::swap(previous_, current_);
  std::copy_n(rgb, current_.size(), current_.begin());
  ++received_;
  const long long virtual_lines = static_cast<long long>(source_lines_) * prescale_;
  // Every target line whose lower source line has now arrived.
  while (emitted_ < target_lines_) {
    const long long num = (2LL * emitted_ + 1) * virtual_lines - target_lines_;
    const long long i0 = num < 0 ? 0 : num / (2LL * target_lines_);
    const long long i1 = std::min(i0 + 1, virtual_lines - 1);
    if (i1 / prescale_ >= received_ && received_ < source_lines_) break;
    if (!Emit(emitted_)) return false;
    ++emitted_;
  }
  return true;
}

bool SharpBilinearLines::Emit(int y) {
  const long long virtual_lines = static_cast<long long>(source_lines_) * prescale_;
  const long long den = 2LL * target_lines_;
  const long long num = (2LL * y + 1) * virtual_lines - target_lines_;
  const long long i0 = num < 0 ? 0 : std::min(num / den, virtual_lines - 1);
  const long long i1 = std::min(i0 + 1, virtual_lines - 1);
  const unsigned weight = num < 0 ? 0 : static_cast<unsigned>((num % den) * 256 / den);
  const long long a = i0 / prescale_, b = i1 / prescale_;
  // The lines kept are received_ - 2 (previous_) and received_ - 1 (current_).
  auto line = [&](long long source) -> const std::uint8_t* {
    return source == received_ - 1 ? current_.data() : previous_.data();
  };
  const std::uint8_t* pa = line(a);
  const std::uint8_t* pb = line(b);
  for (std::size_t i = 0; i < out_.size(); ++i) {
    out_[i] = static_cast<std::uint8_t>((pa[i] * (256 - weight) + pb[i] * weight + 128) >> 8);
  }
  return next_(out_.data());
}

AreaAverage::AreaAverage(int source_width, int source_height, int target_width, int target_height, RgbLineSink next)
    : sw_(source_width),
      sh_(source_height),
      tw_(target_width),
      th_(target_height),
      next_(std::move(next)),
      row_(static_cast<std::size_t>(target_width) * 3),
      first_(row_.size()),
      second_(row_.size()),
      out_(row_.size()) {}

bool AreaAverage::Line(const std::uint8_t* rgb) {
  // Horizontally: source pixel i spans [i * tw, (i + 1) * tw), target x [x * sw, (x + 1) * sw).
  std::fill(row_.begin(), row_.end(), 0);
  for (long long i = 0; i < sw_; ++i) {
    long long lo = i * tw_;
    const long long hi = lo + tw_;
    while (lo < hi) {
      const long long x = lo / sw_;
      const long long end = std::min(hi, (x + 1) * sw_);
      const std::uint64_t w = static_cast<std::uint64_t>(end - lo);
      for (int c = 0; c < 3; ++c) row_[static_cast<std::size_t>(x * 3 + c)] += w * rgb[i * 3 + c];
      lo = end;
    }
  }
  // Vertically, the same with the line's span [j * th, (j + 1) * th).
  long long lo = static_cast<long long>(received_) * th_;
  const long long hi = lo + th_;
  ++received_;
  while (lo < hi) {
    const long long y = lo / sh_;
    const long long end = std::min(hi, (y + 1) * sh_);
    const std::uint64_t w = static_cast<std::uint64_t>(end - lo);
    std::vector<std::uint64_t>& sums = y == emitted_ ? first_ : second_;
    for (std::size_t k = 0; k < sums.size(); ++k) sums[k] += w * row_[k];
    lo = end;
    if (end == (y + 1) * sh_) {  // target line y is complete
      if (!Emit(first_)) return false;
      std::swap(first_, second_);
      std::fill(second_.begin(), second_.end(), 0);
    }
  }
  return true;
}

bool AreaAverage::Emit(std::vector<std::uint64_t>& sums) {
  const std::uint64_t area = static_cast<std::uint64_t>(sw_) * static_cast<std::uint64_t>(sh_);
  for (std::size_t k = 0; k < sums.size(); ++k) out_[k] = static_cast<std::uint8_t>((sums[k] + area / 2) / area);
  ++emitted_;
  return emitted_ > th_ || next_(out_.data());
}

}  // namespace render
