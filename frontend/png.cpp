#include "frontend/png.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <unordered_map>

namespace frontend {
namespace {

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
constexpr std::size_t kStoredBlockMax = 65535;

const std::array<std::uint32_t, 256>& CrcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

std::uint32_t Crc32(std::string_view data) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : data) c = CrcTable()[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(std::string_view data) {
  std::uint32_t a = 1, b = 0;
  for (unsigned char byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

void PutBe32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift);
}

std::uint32_t GetBe32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

void PutChunk(std::string& out, std::string_view type, std::string_view data) {
  PutBe32(out, static_cast<std::uint32_t>(data.size()));
  std::string body(type);
  body += data;
  out += body;
  PutBe32(out, Crc32(body));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::string StoredZlib(std::string_view raw) {
  std::string out = "\x78\x01";
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(kStoredBlockMax, raw.size() - at);
    const bool last = at + n == raw.size();
    out += static_cast<char>(last ? 1 : 0);
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(~n & 0xFF);
    out += static_cast<char>((~n >> 8) & 0xFF);
    out.append(raw.substr(at, n));
    at += n;
  } while (at < raw.size());
  PutBe32(out, Adler32(raw));
  return out;
}

}  // namespace

std::string EncodePng(const Image& image) {
  std::unordered_map<std::uint32_t, std::uint8_t> index;
  std::string palette;
  bool indexed = true;
  for (std::uint32_t p : image.pixels) {
    if (index.count(p)) continue;
    if (index.size() == 256) {
      indexed = false;
      break;
    }
    index.emplace(p, static_cast<std::uint8_t>(index.size()));
    palette += static_cast<char>(p >> 16);
    palette += static_cast<char>(p >> 8);
    palette += static_cast<char>(p);
  }
  if (palette.empty()) palette.assign(3, '\0');  // an empty image still needs a palette entry

  const std::size_t bpp = indexed ? 1 : 3;
  std::string raw;
  raw.reserve(static_cast<std::size_t>(image.height) * (1 + static_cast<std::size_t>(image.width) * bpp));
  for (int y = 0; y < image.height; ++y) {
    raw += '\0';  // filter: none
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = image.At(x, y);
      if (indexed) {
        raw += static_cast<char>(index[p]);
      } else {
        raw += static_cast<char>(p >> 16);
        raw += static_cast<char>(p >> 8);
        raw += static_cast<char>(p);
      }
    }
  }

  std::string header;
  PutBe32(header, static_cast<std::uint32_t>(image.width));
  PutBe32(header, static_cast<std::uint32_t>(image.height));
  header += '\x08';                             // bit depth
  header += indexed ? '\x03' : '\x02';          // palette or RGB
  header.append(3, '\0');                       // deflate, adaptive filters, no interlace
  std::string png(kSignature);
  PutChunk(png, "IHDR", header);
  if (indexed) PutChunk(png, "PLTE", palette);
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", "");
  return png;
}

bool DecodeStoredPng(const std::string& bytes, Image& image, std::string& error) {
  const std::string_view b(bytes);
  if (b.substr(0, kSignature.size()) != kSignature) {
    error = "not a PNG file";
    return false;
  }
  std::size_t at = kSignature.size();
  std::uint32_t width = 0, height = 0;
  int colour_type = -1;
  std::string palette, zlib;
  while (at + 12 <= b.size()) {
    const std::uint32_t length = GetBe32(b, at);
    if (length > b.size() - at - 12) break;
    const std::string_view type = b.substr(at + 4, 4);
    const std::string_view data = b.substr(at + 8, length);
    if (Crc32(b.substr(at + 4, length + 4)) != GetBe32(b, at + 8 + length)) {
      error = "a PNG chunk fails its CRC";
      return false;
    }
    if (type == "IHDR" && length == 13) {
      width = GetBe32(data, 0);
      height = GetBe32(data, 4);
      colour_type = static_cast<unsigned char>(data[9]);
      if (data[8] != 8 || (colour_type != 2 && colour_type != 3) || data[12] != 0 || width > 16384 || height > 16384) {
        error = "a PNG of a kind this reader does not take";
        return false;
      }
    } else if (type == "PLTE") {
      palette = data;
    } else if (type == "IDAT") {
      zlib += data;
    }
    at += 12 + length;
  }
  const std::size_t bpp = colour_type == 3 ? 1 : 3;
  std::string raw;
  std::size_t z = 2;
  for (bool last = false; !last;) {
    if (colour_type < 0 || z + 5 > zlib.size() || (zlib[z] & 0x06) != 0) {
      error = "the PNG is not made of stored deflate blocks";
      return false;
    }
    last = zlib[z] & 1;
    const std::size_t n = static_cast<unsigned char>(zlib[z + 1]) | static_cast<unsigned char>(zlib[z + 2]) << 8;
    z += 5;
    if (n > zlib.size() - z) {
      error = "the PNG's image data is cut short";
      return false;
    }
    raw.append(zlib, z, n);
    z += n;
  }
  const std::size_t stride = 1 + width * bpp;
  if (raw.size() != stride * height) {
    error = "the PNG's image data has the wrong size";
    return false;
  }
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  for (std::size_t y = 0; y < height; ++y) {
    const unsigned char* row = reinterpret_cast<const unsigned char*>(raw.data()) + y * stride;
    if (row[0] != 0) {
      error = "the PNG uses a row filter this reader does not take";
      return false;
    }
    for (std::size_t x = 0; x < width; ++x) {
      const unsigned char* p = row + 1 + x * bpp;
      if (bpp == 1) {
        if (3u * p[0] + 2 >= palette.size()) {
          error = "a PNG pixel is outside its palette";
          return false;
        }
        p = reinterpret_cast<const unsigned char*>(palette.data()) + 3u * p[0];
      }
      image.pixels[y * width + x] = static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
    }
  }
  return true;
}

bool WritePng(const Image& image, const std::string& path, std::string& error) {
  const std::string bytes = EncodePng(image);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out) out.close();
  if (!out) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool WriteScreenPng(const pc::Machine& machine, const Composer& composer, const std::string& path,
                    std::string& error) {
  Image image;
  composer.Compose(machine, image);
  return WritePng(image, path, error);
}

bool WriteScreenPng(const pc::Machine& machine, const std::string& path, std::string& error) {
  Font font;
  if (!LoadVgaFont(9, font, error)) return false;
  return WriteScreenPng(machine, Composer(font, 9), path, error);
}

}  // namespace frontend
