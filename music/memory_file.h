// Hands AdPlug a module image in memory as if it were a file.
#pragma once
#include <adplug/fprovide.h>
#include <binstr.h>

#include <cstdint>
#include <span>
#include <string>

namespace music {

class MemoryFileProvider final : public CFileProvider {
 public:
  explicit MemoryFileProvider(std::span<const std::uint8_t> image) : image_(image) {}
  binistream* open(std::string) const override {
    // binisstream only reads; the cast is what its constructor asks for.
    auto* stream = new binisstream(const_cast<std::uint8_t*>(image_.data()), image_.size());
    stream->setFlag(binio::BigEndian, false);
    stream->setFlag(binio::FloatIEEE);
    return stream;
  }
  void close(binistream* stream) const override { delete stream; }

 private:
  std::span<const std::uint8_t> image_;
};

}  // namespace music
