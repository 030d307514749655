#include "music/wav_writer.h"

#include <cerrno>
#include <cstring>

namespace music {
namespace {

void Put32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void Put16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

bool WavWriter::Open(const std::string& path, int rate, std::string& error) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = "cannot write the sound file " + path + ": " + std::strerror(errno);
    return false;
  }
  rate_ = rate;
  frames_ = 0;
  WriteHeader();
  return true;
}

void WavWriter::WriteHeader() {
  // A WAV file cannot say more than 4 GiB; longer recordings keep the largest size.
  const std::uint64_t bytes64 = frames_ * 4;
  const std::uint32_t data_bytes = bytes64 > 0xFFFFFFD0u ? 0xFFFFFFD0u : static_cast<std::uint32_t>(bytes64);
  std::uint8_t header[44];
  std::memcpy(header, "RIFF", 4);
  Put32(header + 4, 36 + data_bytes);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  Put32(header + 16, 16);
  Put16(header + 20, 1);  // PCM
  Put16(header + 22, 2);  // stereo
  Put32(header + 24, static_cast<std::uint32_t>(rate_));
  Put32(header + 28, static_cast<std::uint32_t>(rate_) * 4);
  Put16(header + 32, 4);
  Put16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  Put32(header + 40, data_bytes);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, file_);
  std::fseek(file_, 0, SEEK_END);
}

void WavWriter::Append(const std::int16_t* frames, int count) {
  if (!file_ || count <= 0) return;
  // WAV samples are little-endian, as is every host this builds on.
  std::fwrite(frames, sizeof(std::int16_t) * 2, static_cast<std::size_t>(count), file_);
  frames_ += static_cast<std::uint64_t>(count);
}

void WavWriter::Close() {
  if (!file_) return;
  WriteHeader();
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace music
