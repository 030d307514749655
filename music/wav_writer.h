// A 16-bit stereo PCM WAV file written as the samples come; the sizes in the header are
// filled in when it is closed.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace music {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { Close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // False with a message in error when the file cannot be created.
  bool Open(const std::string& path, int rate, std::string& error);
  void Append(const std::int16_t* frames, int count);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  std::uint64_t Frames() const { return frames_; }

 private:
  void WriteHeader();

  std::FILE* file_ = nullptr;
  int rate_ = 0;
  std::uint64_t frames_ = 0;
};

}  // namespace music
