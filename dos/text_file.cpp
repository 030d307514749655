// Text files: the buffered reader (CR line ends, Ctrl-Z end) and the line writer.
#include "dos/dos.h"

namespace dos {
namespace {

constexpr std::size_t kBufferBytes = 32768;
constexpr std::uint8_t kCr = 13, kLf = 10;

}  // namespace

TextReader::~TextReader() {
  if (open_) dos_.Close(handle_);
}

int TextReader::Open(std::string_view name) {
  if (open_) Close();
  Result<Handle> handle = dos_.Open(name, OpenMode::Read);
  if (!handle.ok()) return handle.error;
  handle_ = handle.value;
  open_ = true;
  ended_ = false;
  error_ = kOk;
  buffer_.resize(kBufferBytes);
  pos_ = len_ = 0;
  return kOk;
}

int TextReader::Close() {
  if (!open_) return kFileNotOpen;
  open_ = false;
  return dos_.Close(handle_);
}

int TextReader::Fill() {
  if (ended_ || !open_) return -1;
  Result<std::size_t> got = dos_.Read(handle_, buffer_);
  pos_ = 0;
  len_ = got.ok() ? got.value : 0;
  if (!got.ok()) error_ = got.error;
  if (len_ == 0) {
    ended_ = true;
    return -1;
  }
  return buffer_[0];
}

Result<bool> TextReader::AtEnd() {
  if (!open_) return {kFileNotOpen, true};
  int next = Peek();
  if (error_ != kOk) return {std::exchange(error_, kOk), true};
  return {kOk, next < 0 || next == kCtrlZ};
}

Result<bool> TextReader::AtLineEnd() {
  if (!open_) return {kFileNotOpen, true};
  int next = Peek();
  if (error_ != kOk) return {std::exchange(error_, kOk), true};
  return {kOk, next < 0 || next == kCtrlZ || next == kCr};
}

Result<std::uint8_t> TextReader::ReadChar() {
  if (!open_) return {kFileNotOpen, kCtrlZ};
  int next = Peek();
  if (error_ != kOk) return {std::exchange(error_, kOk), kCtrlZ};
  // Nothing after the first Ctrl-Z is read: it stays the next character.
  if (next < 0 || next == kCtrlZ) return {kOk, kCtrlZ};
  ++pos_;
  return {kOk, static_cast<std::uint8_t>(next)};
}

int TextReader::SkipLineBreak() {
  if (!open_) return kFileNotOpen;
  for (;;) {
    int next = Peek();
    if (error_ != kOk) return std::exchange(error_, kOk);
    if (next < 0 || next == kCtrlZ) return kOk;
    ++pos_;
    if (next == kCr) break;
  }
  int next = Peek();
  if (error_ != kOk) return std::exchange(error_, kOk);
  if (next == kLf) ++pos_;
  return kOk;
}

Result<std::string> TextReader::ReadLine(std::size_t max_length) {
  if (!open_) return {kFileNotOpen, {}};
  std::string line;
  for (;;) {
    int next = Peek();
    if (error_ != kOk) return {std::exchange(error_, kOk), line};
    if (next < 0 || next == kCtrlZ || next == kCr) break;
    // Take the run up to the next stop byte in the buffer at once.
    std::size_t start = pos_;
    while (pos_ < len_ && buffer_[pos_] != kCr && buffer_[pos_] != kCtrlZ) ++pos_;
    if (line.size() < max_length) {
      std::size_t keep = std::min(pos_ - start, max_length - line.size());
      line.append(reinterpret_cast<const char*>(buffer_.data() + start), keep);
    }
  }
  int skipped = SkipLineBreak();
  return {skipped, line};
}

TextWriter::~TextWriter() {
  if (open_) dos_.Close(handle_);
}

int TextWriter::Create(std::string_view name) {
  if (open_) Close();
  Result<Handle> handle = dos_.Create(name);
  if (!handle.ok()) return handle.error;
  handle_ = handle.value;
  open_ = true;
  return kOk;
}

int TextWriter::Write(std::string_view bytes) {
  if (!open_) return kFileNotOpen;
  std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (data.empty()) return kOk;
  Result<std::size_t> wrote = dos_.Write(handle_, data);
  if (!wrote.ok()) return wrote.error;
  return wrote.value < data.size() ? kDiskWriteError : kOk;
}

int TextWriter::WriteLine(std::string_view bytes) {
  std::string line(bytes);
  line += "\r\n";
  return Write(line);
}

int TextWriter::Close() {
  if (!open_) return kFileNotOpen;
  open_ = false;
  return dos_.Close(handle_);
}

}  // namespace dos
