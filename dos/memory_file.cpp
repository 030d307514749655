#include "dos/memory_file.h"

#include <algorithm>

namespace dos {

Result<std::size_t> MemoryFile::Read(std::span<std::uint8_t> buffer) {
  if (position_ >= bytes_->size()) return {kOk, 0};
  std::size_t n = std::min<std::uint64_t>(buffer.size(), bytes_->size() - position_);
  std::copy_n(bytes_->begin() + static_cast<std::ptrdiff_t>(position_), n, buffer.begin());
  position_ += n;
  return {kOk, n};
}

Result<std::uint64_t> MemoryFile::Seek(std::int64_t offset, SeekOrigin origin) {
  std::int64_t base = origin == SeekOrigin::Start     ? 0
                      : origin == SeekOrigin::Current ? static_cast<std::int64_t>(position_)
                                                      : static_cast<std::int64_t>(bytes_->size());
  std::int64_t at = 0;
  // As lseek, a position before the start is refused.
  if (__builtin_add_overflow(base, offset, &at) || at < 0) return {kInvalidFunction, 0};
  position_ = static_cast<std::uint64_t>(at);
  return {kOk, position_};
}

}  // namespace dos
