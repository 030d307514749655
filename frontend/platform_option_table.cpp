// The platform options, one row each: the help line and how the value is taken. The
// parser and --help both read this table, so an option is added in one place.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "frontend/launcher.h"

namespace frontend {
namespace {

using pc::PlatformOptions;

// Takes the value of an option into the options; false with a message for a bad one.
using TakeValue = bool (*)(const std::string& value, PlatformOptions& options, std::string& error);

struct OptionRow {
  std::string_view name;  // "--display"
  std::string_view form;  // "=tty|window|headless", as --help shows it
  std::string_view help;
  TakeValue take;
  bool implies_headless = false;
};

bool OneOf(std::string_view value, std::initializer_list<std::string_view> allowed) {
  for (std::string_view a : allowed) {
    if (value == a) return true;
  }
  return false;
}

// "--dots takes 8 or 9, not '7'"
bool Refuse(std::string& error, std::string_view name, std::string_view takes, const std::string& value) {
  error = std::string(name) + " takes " + std::string(takes) + ", not '" + value + "'";
  return false;
}

bool NeedsValue(std::string& error, std::string_view name, std::string_view what, const std::string& value) {
  if (!value.empty()) return true;
  error = std::string(name) + " needs " + std::string(what);
  return false;
}

const OptionRow kOptions[] = {
    {"--display", "=tty|window|headless", "where the screen is shown (default tty)",
     [](const std::string& v, PlatformOptions& o, std::string& e) {
       if (!OneOf(v, {"tty", "window", "headless"})) return Refuse(e, "--display", "tty, window or headless", v);
       o.display = v;
       o.display_given = true;
       return true;
     }},
    {"--colors", "=auto|24bit|256|16", "terminal colours (default auto)",
     [](const std::string& v, PlatformOptions& o, std::string& e) {
       if (!OneOf(v, {"auto", "24bit", "256", "16"})) return Refuse(e, "--colors", "auto, 24bit, 256 or 16", v);
       o.colors = v;
       return true;
     }},
    {"--dots", "=9|8", "window: 9-dot (720x400) or 8-dot (640x400) characters",
     [](const std::string& v, PlatformOptions& o, std::string& e) {
       if (!OneOf(v, {"8", "9"})) return Refuse(e, "--dots", "8 or 9", v);
       o.dots = v == "8" ? 8 : 9;
       return true;
     }},
    {"--aspect", "=4:3|square", "window: 4:3 monitor shape (default) or square pixels",
     [](const std::string& v, PlatformOptions& o, std::string& e) {
       if (!OneOf(v, {"4:3", "square"})) return Refuse(e, "--aspect", "4:3 or square", v);
       o.aspect = v;
       return true;
     }},
    {"--font", "=FILE", "window: a PSF or raw 4096-byte 8x16 font",
     [](const std::string& v, PlatformOptions& o, std::string& e) {
       if (!NeedsValue(e, "--font", "a file", v)) return false;
       o.font = v;
       return true;
     }},
    {"--audio", "=device|none|wav:FILE", "where the music goes (default device)",
     [](const std::string& v, PlatformOptions& o, std::string& e) {
       if (!OneOf(v, {"device", "none"}) && !(v.starts_with("wav:") && v.size() > 4)) {
         return Refuse(e, "--audio", "device, none or wav:FILE", v);
       }
       o.audio = v;
       return true;
     }},
    {"--drive", "=X:PATH", "map drive X: to a host folder or an archive (repeatable; C: is /)",
     [](const std::string& v, PlatformOptions& o, std::string& e) {
       if (v.size() < 3 || v[1] != ':' || !std::isalpha(static_cast<unsigned char>(v[0]))) {
         e = "--drive takes X:PATH, e.g. --drive=D:/home/me/art";
         return false;
       }
       const std::string path = v.substr(2);
       std::error_code ec;
       if (!std::filesystem::is_directory(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
         e = "--drive=" + v + ": " + path + " is neither a folder nor an archive file";
         return false;
       }
       o.drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(v[0]))), path);
       return true;
     }},
    {"--archives", "=folders|files", "archives in folders show as read-only folders (default) or files",
     [](const std::string& v, PlatformOptions& o, std::string& e) {
       if (!OneOf(v, {"folders", "files"})) return Refuse(e, "--archives", "folders or files", v);
       o.archives_as_folders = v == "folders";
       return true;
     }},
    {"--printer", "=PATH", "send LPT1 to a file or device (default: the print spooler)",
     [](const std::string& v, PlatformOptions& o, std::string& e) {
       if (!NeedsValue(e, "--printer", "a file or device", v)) return false;
       o.printer = v;
       o.printer_given = true;
       return true;
     }},
    {"--dosbox", "=PATH", "the DOSBox that runs DOS programs (default: dosbox on PATH)",
     [](const std::string& v, PlatformOptions& o, std::string& e) {
       std::error_code ec;
       if (v.empty() || !std::filesystem::is_regular_file(v, ec) || access(v.c_str(), X_OK) != 0) {
         e = "--dosbox takes the path of the DOSBox program, and '" + v + "' is not an executable file";
         return false;
       }
       o.dosbox = v;
       return true;
     }},
    {"--erase", "=trash|unlink", "where an erased file goes (default: the desktop's trash)",
     [](const std::string& v, PlatformOptions& o, std::string& e) {
       if (!OneOf(v, {"trash", "unlink"})) return Refuse(e, "--erase", "trash or unlink", v);
       o.erase = v == "unlink" ? pc::EraseMode::Unlink : pc::EraseMode::Trash;
       return true;
     }},
    {"--baud", "=N", "text files arrive at N bits per second, 300-115200 (default: at once)",
     [](const std::string& v, PlatformOptions& o, std::string& e) {
       int baud = 0;
       const auto [end, failed] = std::from_chars(v.data(), v.data() + v.size(), baud);
       if (failed != std::errc() || end != v.data() + v.size() || baud < 300 || baud > 115200) {
         return Refuse(e, "--baud", "bits per second from 300 to 115200", v);
       }
       o.baud = baud;
       return true;
     }},
    {"--adapter", "=vga|cga|mda", "the display adapter the programs find (default vga)",
     [](const std::string& v, PlatformOptions& o, std::string& e) {
       if (!OneOf(v, {"vga", "cga", "mda"})) return Refuse(e, "--adapter", "vga, cga or mda", v);
       o.adapter = v == "cga" ? pc::Adapter::Cga : v == "mda" ? pc::Adapter::Mda : pc::Adapter::Vga;
       return true;
     }},
    {"--keys", "=SCRIPT", "headless: the keys to type (implies --display=headless)",
     [](const std::string& v, PlatformOptions& o, std::string&) {
       o.keys = v;
       return true;
     },
     true},
    {"--dump-dir", "=DIR", "headless: where {dump} and the exit dumps go",
     [](const std::string& v, PlatformOptions& o, std::string& e) {
       if (!NeedsValue(e, "--dump-dir", "a folder", v)) return false;
       o.dump_dir = v;
       return true;
     },
     true},
};

const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : kOptions) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

}  // namespace

std::string PlatformOptionsHelp() {
  constexpr std::size_t kColumn = 33;  // where the help texts start
  std::string out = "Platform options (both programs):\n";
  for (const OptionRow& row : kOptions) {
    std::string left = "  " + std::string(row.name) + std::string(row.form);
    left.resize(std::max(kColumn, left.size() + 1), ' ');
    out += left + std::string(row.help) + "\n";
  }
  return out + "  --help, --version\n";
}

bool ParsePlatformOptions(const std::vector<std::string>& args, pc::PlatformOptions& options,
                          std::vector<std::string>& rest, std::string& error) {
  bool options_end = false;
  bool headless_implied = false;
  for (const std::string& arg : args) {
    if (options_end || !arg.starts_with("--") || arg == "--help" || arg == "--version") {
      rest.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    const std::size_t eq = arg.find('=');
    const OptionRow* row = eq == std::string::npos ? nullptr : FindOption(std::string_view(arg).substr(0, eq));
    if (!row) {
      error = "unknown option " + arg.substr(0, eq);
      return false;
    }
    if (!row->take(arg.substr(eq + 1), options, error)) return false;
    headless_implied = headless_implied || row->implies_headless;
  }
  if (headless_implied && !options.display_given) options.display = "headless";
  if (headless_implied && options.display != "headless") {
    error = "--keys and --dump-dir go with --display=headless";
    return false;
  }
  return true;
}

}  // namespace frontend
