#include "dos/dosbox.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "dos/exec.h"
#include "dos/host_spawn.h"
#include "dos/names.h"
#include "pc/cp437.h"

namespace dos {
namespace {

constexpr std::string_view kDriveFolderPrefix = "vorla-dosbox-";

bool IsPlainPathByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
         c == '_' || c == '-';
}

std::string LastHostPart(const std::string& path) { return path.substr(path.rfind('/') + 1); }


bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<DosBoxDrive> DosBoxDrive::Make(const std::string& folder, std::string& error) {
  std::error_code ec;
  std::string target = std::filesystem::absolute(folder, ec).string();
  if (ec) {
    error = "its folder cannot be found: " + ec.message();
    return nullptr;
  }
  std::string temp = std::filesystem::temp_directory_path(ec).string();
  for (const std::string& base : {ec ? std::string("/tmp") : temp, std::string("/tmp")}) {
    std::string pattern = base + "/" + std::string(kDriveFolderPrefix) + "XXXXXX";
    if (!PlainMountPath(pattern)) continue;  // a TMPDIR DOSBox would misread
    if (mkdtemp(pattern.data()) == nullptr) continue;
    std::string link = pattern + "/c";
    if (symlink(target.c_str(), link.c_str()) != 0) {
      rmdir(pattern.c_str());
      continue;
    }
    return std::unique_ptr<DosBoxDrive>(new DosBoxDrive(pattern, link));
  }
  error = "no private folder for its drive C: could be made in " + temp;
  return nullptr;
}

DosBoxDrive::~DosBoxDrive() {
  unlink(link_.c_str());
  rmdir(folder_.c_str());
}

bool PlainForDosBox(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b == 0x7F || c == '%' || c == '"' || c == '<' || c == '>' || c == '|') return false;
  }
  return true;
}

bool PlainMountPath(std::string_view path) {
  if (path.empty() || path[0] != '/') return false;
  for (char c : path) {
    if (!IsPlainPathByte(c)) return false;
  }
  return true;
}

std::vector<std::string> DosBoxArguments(const std::string& dosbox, const std::string& mount_path,
                                         std::string_view program, const std::vector<std::string>& args) {
  std::string command = "CALL C:\\" + std::string(program);
  for (const std::string& arg : args) command += " " + arg;
  return {dosbox, "-noautoexec", "-exit", "-c", "MOUNT C " + mount_path, "-c", "C:", "-c", command, "-c", "EXIT"};
}

ProgramOutcome RunInDosBox(ChildStart& start, const std::string& host_path, const std::string& dos_name,
                           const std::vector<std::string>& args) {
  const std::string shown = pc::Cp437ToUtf8(dos_name);
  if (start.host.dosbox.empty() || !IsExecutableFile(start.host.dosbox)) {
    return {kBadFormat, "Cannot run " + shown +
                            ": it is not a program of this host (DOS programs run in DOSBox: install dosbox, or "
                            "give --dosbox=PATH)"};
  }
  // DOSBox makes its own short names for long host names; only the file's own name is
  // sure to be the one it knows.
  const std::string program = UpperCp437(LastPathPart(dos_name));
  const std::string host_name = LastHostPart(host_path);
  if (!IsAscii(host_name) || UpperCp437(host_name) != program) {
    return {kBadFormat, "Cannot run " + shown + " in DOSBox: its file \"" + host_name +
                            "\" has no 8.3 name of its own, and DOSBox would give it another; rename it"};
  }
  bool plain = PlainForDosBox(program);
  for (const std::string& arg : args) plain = plain && PlainForDosBox(arg);
  if (!plain) {
    return {kBadFormat, "Cannot run " + shown + " in DOSBox: its name or arguments hold one of % \" < > |, "
                                                "which DOSBox would read as part of a command"};
  }
  std::string error;
  const std::string folder = host_path.substr(0, host_path.rfind('/'));
  std::unique_ptr<DosBoxDrive> drive = DosBoxDrive::Make(folder.empty() ? "/" : folder, error);
  if (!drive) return {kBadFormat, "Cannot run " + shown + " in DOSBox: " + error};

  ChildScope scope(start.machine);
  int rc = SpawnAndWait(DosBoxArguments(start.host.dosbox, drive->MountPath(), program, args), start.environment,
                        start.folder, start.exit_code);
  if (rc != 0) return {DosCodeForErrno(rc, HostOperation::OpenFile), "Cannot run " + shown + ": DOSBox did not start"};
  return {};
}

}  // namespace dos
