// songc: compiles a song source into an HSC module image, and optionally a C++ source embedding it.
//   songc INPUT.song -o OUT.hsc [--cpp OUT.cpp --symbol NAME] [--info]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/songc/cpp_embed.h"
#include "tools/songc/hsc_image.h"
#include "tools/songc/song_parser.h"

namespace {

int Usage() {
  std::cerr << "usage: songc INPUT.song -o OUT.hsc [--cpp OUT.cpp --symbol NAME] [--info]\n";
  return 2;
}

bool WriteFile(const std::string& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out) {
    std::cerr << "songc: cannot write " << path << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output, cpp_output, symbol;
  bool info = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (arg == "-o") {
      if (!value(output)) return Usage();
    } else if (arg == "--cpp") {
      if (!value(cpp_output)) return Usage();
    } else if (arg == "--symbol") {
      if (!value(symbol)) return Usage();
    } else if (arg == "--info") {
      info = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (input.empty()) {
      input = arg;
    } else {
      return Usage();
    }
  }
  if (input.empty() || (output.empty() && cpp_output.empty() && !info)) return Usage();
  if (!cpp_output.empty() && !songc::IsCppSymbol(symbol)) {
    std::cerr << "songc: --cpp needs --symbol with a C++ name\n";
    return 2;
  }

  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << "songc: cannot read " << input << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();

  songc::Song song;
  std::vector<std::uint8_t> image;
  try {
    song = songc::ParseSong(text.str());
    image = songc::EncodeSong(song);
  } catch (const songc::SongError& error) {
    std::cerr << input << ":" << error.pos().line << ":" << error.pos().col << ": " << error.what() << "\n";
    return 1;
  }
  if (!output.empty() && !WriteFile(output, image.data(), image.size())) return 1;
  if (!cpp_output.empty()) {
    std::string title = song.title.empty() ? symbol : song.title;
    std::string source = songc::EmbedAsCpp(image, symbol, title, input.substr(input.find_last_of('/') + 1));
    if (!WriteFile(cpp_output, source.data(), source.size())) return 1;
  }
  if (info) {
    auto figures = songc::MeasureSong(song);
    std::printf("%s: \"%s\" %zu bytes, %zu patterns, %zu orders, %.1f s to the loop point, loop %.1f s, %d channels\n",
                input.c_str(), song.title.c_str(), image.size(), song.patterns.size(), song.order.size(),
                figures.seconds_to_loop, figures.loop_seconds, figures.channels_with_notes);
  }
  return 0;
}
