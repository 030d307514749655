#include "frontend/launcher.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "frontend/stop_advice.h"
#include "pc/runtime_stop.h"

namespace frontend {

namespace {

// The machine the stop signals speak to; set while a program runs.
std::atomic<pc::Machine*> g_running_machine{nullptr};

extern "C" void OnStopSignal(int signal) {
  if (pc::Machine* machine = g_running_machine.load()) machine->RequestStop(128 + signal, signal);
}

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a sleep or poll returns so the stop is seen at once
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool OneOf(std::string_view value, std::initializer_list<std::string_view> allowed) {
  for (auto a : allowed) {
    if (value == a) return true;
  }
  return false;
}

}  // namespace

std::string PlatformOptionsHelp() {
  return "Platform options (both programs):\n"
         "  --display=tty|window|headless  where the screen is shown (default tty)\n"
         "  --colors=auto|24bit|256|16     terminal colours (default auto)\n"
         "  --dots=9|8                     window: 9-dot (720x400) or 8-dot (640x400) characters\n"
         "  --aspect=4:3|square            window: 4:3 monitor shape (default) or square pixels\n"
         "  --font=FILE                    window: a PSF or raw 4096-byte 8x16 font\n"
         "  --audio=device|none|wav:FILE   where the music goes (default device)\n"
         "  --drive=X:PATH                 map drive X: to a host folder or an archive (repeatable; C: is /)\n"
         "  --archives=folders|files       archives in folders show as read-only folders (default) or files\n"
         "  --printer=PATH                 send LPT1 to a file or device (default: the print spooler)\n"
         "  --dosbox=PATH                  the DOSBox that runs DOS programs (default: dosbox on PATH)\n"
         "  --erase=trash|unlink           where an erased file goes (default: the desktop's trash)\n"
         "  --baud=N                       text files arrive at N bits per second, 300-115200 (default: at once)\n"
         "  --adapter=vga|cga|mda          the display adapter the programs find (default vga)\n"
         "  --keys=SCRIPT                  headless: the keys to type (implies --display=headless)\n"
         "  --dump-dir=DIR                 headless: where {dump} and the exit dumps go\n"
         "  --help, --version\n";
}

bool ParsePlatformOptions(const std::vector<std::string>& args, pc::PlatformOptions& options,
                          std::vector<std::string>& rest, std::string& error) {
  bool options_end = false;
  bool headless_implied = false;
  for (const std::string& arg : args) {
    if (options_end || !StartsWith(arg, "--") || arg == "--help" || arg == "--version") {
      if (!options_end && arg == "--") {
        options_end = true;
        continue;
      }
      rest.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    const std::size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : arg.substr(eq + 1);
    if (eq == std::string::npos) {
      error = "unknown option " + arg;
      return false;
    }
    if (name == "--display") {
      if (!OneOf(value, {"tty", "window", "headless"})) {
        error = "--display takes tty, window or headless, not '" + value + "'";
        return false;
      }
      options.display = value;
      options.display_given = true;
    } else if (name == "--keys") {
      options.keys = value;
      headless_implied = true;
    } else if (name == "--dump-dir") {
      if (value.empty()) {
        error = "--dump-dir needs a folder";
        return false;
      }
      options.dump_dir = value;
      headless_implied = true;
    } else if (name == "--drive") {
      if (value.size() < 3 || value[1] != ':' || !std::isalpha(static_cast<unsigned char>(value[0]))) {
        error = "--drive takes X:PATH, e.g. --drive=D:/home/me/art";
        return false;
      }
      const std::string path = value.substr(2);
      std::error_code ec;
      if (!std::filesystem::is_directory(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        error = "--drive=" + value + ": " + path + " is neither a folder nor an archive file";
        return false;
      }
      options.drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))), path);
    } else if (name == "--archives") {
      if (!OneOf(value, {"folders", "files"})) {
        error = "--archives takes folders or files, not '" + value + "'";
        return false;
      }
      options.archives_as_folders = value == "folders";
    } else if (name == "--printer") {
      if (value.empty()) {
        error = "--printer needs a file or device";
        return false;
      }
      options.printer = value;
      options.printer_given = true;
    } else if (name == "--dosbox") {
      std::error_code ec;
      if (value.empty() || !std::filesystem::is_regular_file(value, ec) || access(value.c_str(), X_OK) != 0) {
        error = "--dosbox takes the path of the DOSBox program, and '" + value + "' is not an executable file";
        return false;
      }
      options.dosbox = value;
    } else if (name == "--erase") {
      if (!OneOf(value, {"trash", "unlink"})) {
        error = "--erase takes trash or unlink, not '" + value + "'";
        return false;
      }
      options.erase = value == "unlink" ? pc::EraseMode::Unlink : pc::EraseMode::Trash;
    } else if (name == "--baud") {
      int baud = 0;
      const auto [end, failed] = std::from_chars(value.data(), value.data() + value.size(), baud);
      if (failed != std::errc() || end != value.data() + value.size() || baud < 300 || baud > 115200) {
        error = "--baud takes bits per second from 300 to 115200, not '" + value + "'";
        return false;
      }
      options.baud = baud;
    } else if (name == "--audio") {
      if (!OneOf(value, {"device", "none"}) && !(StartsWith(value, "wav:") && value.size() > 4)) {
        error = "--audio takes device, none or wav:FILE, not '" + value + "'";
        return false;
      }
      options.audio = value;
    } else if (name == "--colors") {
      if (!OneOf(value, {"auto", "24bit", "256", "16"})) {
        error = "--colors takes auto, 24bit, 256 or 16, not '" + value + "'";
        return false;
      }
      options.colors = value;
    } else if (name == "--dots") {
      if (!OneOf(value, {"8", "9"})) {
        error = "--dots takes 8 or 9, not '" + value + "'";
        return false;
      }
      options.dots = value == "8" ? 8 : 9;
    } else if (name == "--aspect") {
      if (!OneOf(value, {"4:3", "square"})) {
        error = "--aspect takes 4:3 or square, not '" + value + "'";
        return false;
      }
      options.aspect = value;
    } else if (name == "--font") {
      if (value.empty()) {
        error = "--font needs a file";
        return false;
      }
      options.font = value;
    } else if (name == "--adapter") {
      if (!OneOf(value, {"vga", "cga", "mda"})) {
        error = "--adapter takes vga, cga or mda, not '" + value + "'";
        return false;
      }
      options.adapter = value == "cga" ? pc::Adapter::Cga : value == "mda" ? pc::Adapter::Mda : pc::Adapter::Vga;
    } else {
      error = "unknown option " + name;
      return false;
    }
  }
  if (headless_implied && !options.display_given) options.display = "headless";
  if (headless_implied && options.display != "headless") {
    error = "--keys and --dump-dir go with --display=headless";
    return false;
  }
  return true;
}

int RunProgram(int argc, char** argv, const ProgramInfo& info, const ProgramMain& main) {
  const std::string name(info.name);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  pc::PlatformOptions options;
  std::vector<std::string> rest;
  std::string error;
  if (!ParsePlatformOptions(args, options, rest, error)) {
    std::cerr << name << ": " << error << "\nTry '" << name << " --help'.\n";
    return 2;
  }
  for (const std::string& arg : rest) {
    if (arg == "--help") {
      std::cout << "Usage: " << name << " [OPTION]... " << info.usage << "\n" << info.summary << "\n\n";
      if (!info.keys.empty()) std::cout << info.keys << "\n";
      std::cout << PlatformOptionsHelp();
      return 0;
    }
    if (arg == "--version") {
      std::cout << name << " " << info.version << "\n";
      return 0;
    }
  }

  const bool headless = options.display == "headless";
  std::unique_ptr<pc::Clock> clock;
  if (headless) {
    clock = std::make_unique<pc::VirtualClock>();
  } else {
    clock = std::make_unique<pc::RealClock>();
  }
  pc::Machine machine(std::move(clock), options.adapter);
  std::unique_ptr<pc::Frontend> frontend;
  if (headless) {
    frontend = CreateHeadlessFrontend(machine, options, name, error);
  } else if (options.display == "window") {
    frontend = CreateWindowFrontend(machine, options, error);
  } else {
    frontend = CreateTtyFrontend(machine, options, error);
  }
  if (!frontend) {
    std::cerr << name << ": " << error << "\n";
    return 2;
  }
  machine.SetFrontend(frontend.get());
  g_running_machine.store(&machine);
  InstallStopSignals();

  int code = 0;
  int signal = 0;
  std::string report;
  std::string_view advice;
  ProgramContext context{machine, options, rest};
  try {
    code = main(context);
  } catch (const pc::RuntimeStop& stop) {
    report = pc::RuntimeErrorReport(stop);
    code = stop.code & 0xFF;
    advice = StopAdvice(code);
  } catch (const pc::ProgramExit& exit) {
    code = exit.code;
    signal = exit.signal;
  } catch (const std::exception& e) {
    report = name + ": internal error: " + e.what();
    code = 70;
  }
  // Whatever the way out: no tick handler left, the display put back, then the report.
  machine.UnhookTick();
  g_running_machine.store(nullptr);
  frontend->Shutdown(machine);
  machine.SetFrontend(nullptr);
  frontend.reset();
  if (!report.empty()) {
    std::cout << report << std::endl;
  }
  std::cout.flush();
  // The report is what a PC prints; the words about what to do go beside it, on stderr.
  if (!advice.empty()) std::cerr << name << ": " << advice << "\n";
  if (signal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  return code;
}

}  // namespace frontend
