// An open file whose bytes are held in memory (a member read out of an archive). It can
// only be read: writing answers 19, as for any file on a write-protected disk.
#pragma once
#include <memory>
#include <vector>

#include "dos/drive_store.h"

namespace dos {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

class MemoryFile : public OpenedFile {
 public:
  explicit MemoryFile(SharedBytes bytes) : bytes_(std::move(bytes)) {}

  Result<std::size_t> Read(std::span<std::uint8_t> buffer) override;
  Result<std::size_t> Write(std::span<const std::uint8_t>) override { return {kWriteProtected, 0}; }
  Result<std::uint64_t> Seek(std::int64_t offset, SeekOrigin origin) override;
  Result<std::uint64_t> Size() override { return {kOk, bytes_->size()}; }
  int Close() override { return kOk; }

 private:
  SharedBytes bytes_;
  std::uint64_t position_ = 0;  // may lie beyond the end, as a host file's may
};

}  // namespace dos
