// screenc: draws an ANSI source into a built-in screen and writes it as a C++ source.
//   screenc --name NAME [--headerless] [--bin OUT.bin] SOURCE.ans OUT.cpp
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/screenc/screen_compiler.h"

namespace {

int Usage() {
  std::cerr << "usage: screenc --name NAME [--headerless] [--bin OUT.bin] SOURCE.ans OUT.cpp\n";
  return 2;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "screenc: cannot write " << path << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string name, input, output, bin;
  bool headerless = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--name" && i + 1 < argc) {
      name = argv[++i];
    } else if (arg == "--bin" && i + 1 < argc) {
      bin = argv[++i];
    } else if (arg == "--headerless") {
      headerless = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (input.empty()) {
      input = arg;
    } else if (output.empty()) {
      output = arg;
    } else {
      return Usage();
    }
  }
  if (input.empty() || output.empty()) return Usage();
  if (!screenc::IsCppName(name)) {
    std::cerr << "screenc: --name needs a C++ name, not '" << name << "'\n";
    return 2;
  }
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << "screenc: cannot read " << input << "\n";
    return 1;
  }
  const std::vector<std::uint8_t> source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const screenc::CompiledScreen screen = screenc::CompileScreen(source, headerless);
  if (!screen.ok) {
    std::cerr << input << ":" << screen.error.line << ":" << screen.error.column << ": " << screen.error.message
              << "\n";
    return 1;
  }
  if (!bin.empty() && !WriteFile(bin, std::string(screen.bytes.begin(), screen.bytes.end()))) return 1;
  return WriteFile(output, screenc::EmbedScreenAsCpp(screen.bytes, name, std::filesystem::path(input).filename().string())) ? 0 : 1;
}
