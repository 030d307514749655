// Load and execute: our command interpreter on the host, and child processes started
// with argument vectors (never a shell command string).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "dos/arena.h"
#include "dos/drives.h"
#include "dos/environment.h"
#include "dos/names.h"
#include "dos/staged_program.h"
#include "pc/cp437.h"

namespace dos {
namespace {

// What a child needs free besides its copy of the environment.
constexpr std::uint16_t kChildParagraphs = 0x0400;

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

bool IsInterpreter(std::string_view program) {
  std::size_t cut = program.find_last_of("\\:");
  std::string_view last = cut == std::string_view::npos ? program : program.substr(cut + 1);
  return UpperCp437(last) == "COMMAND.COM";
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Puts the display and the parent's signal handling back however the child ends.
class ChildScope {
 public:
  explicit ChildScope(pc::Machine& machine) : machine_(machine) {
    machine_.SuspendDisplay();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int_);
    sigaction(SIGQUIT, &ignore, &old_quit_);
  }
  ~ChildScope() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGQUIT, &old_quit_, nullptr);
    machine_.ResumeDisplay();
  }
  ChildScope(const ChildScope&) = delete;
  ChildScope& operator=(const ChildScope&) = delete;

 private:
  pc::Machine& machine_;
  struct sigaction old_int_ {}, old_quit_ {};
};

// Runs argv[0] with the environment in folder and waits. The spawn error (errno), or 0
// with the exit code set.
int Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment,
          const std::string& folder, int& exit_code) {
  std::vector<std::string> arg_copy = args, env_copy = environment;
  std::vector<char*> argv, envp;
  for (std::string& a : arg_copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env_copy) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU}) sigaddset(&defaults, s);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return rc;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r < 0) exit_code = 255;
  else if (WIFEXITED(status)) exit_code = WEXITSTATUS(status);
  else exit_code = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return 0;
}

}  // namespace

int Dos::Exec(std::string_view program, std::string_view command_tail, std::uint16_t environment_segment) {
  std::optional<std::vector<std::string>> environment = ParseEnvironmentBlock(arena_->Bytes(environment_segment));
  if (!environment) return kBadEnvironment;
  std::uint32_t need = kChildParagraphs + (arena_->Paragraphs(environment_segment));
  if (arena_->LargestFree() < need) return kInsufficientMemory;

  // The host folder of the current DOS directory (its drive's folder if it has gone).
  Result<DriveFolder> here = drives_->ResolveFolder(DosPath{});
  std::string folder = here.ok() ? here.value.host : drives_->Root(drives_->Current());

  std::vector<std::string> args;
  std::vector<std::string> env;
  for (const std::string& s : *environment) {
    if (s.find('=') != std::string::npos) env.push_back(s);
  }
  std::vector<std::string> words = SplitWords(command_tail);
  std::string name;
  if (IsInterpreter(program)) {
    // "/c NAME" or "/cNAME".
    if (!words.empty() && words[0].size() > 2 && UpperCp437(words[0].substr(0, 2)) == "/C") {
      words.insert(words.begin() + 1, words[0].substr(2));
      words[0].resize(2);
    }
    bool run = words.size() >= 2 && UpperCp437(words[0]) == "/C";
    if (!run) {
      // The interactive shell, with the DOS prompt as its prompt.
      std::string shell = IsExecutableFile(host_.shell) ? host_.shell : "/bin/sh";
      if (!IsExecutableFile(shell)) return kFileNotFound;
      ShellKind kind = ShellKindOf(shell);
      if (std::optional<std::string> prompt = FindVariable(*environment, "PROMPT")) {
        std::string ps1 = "PS1=" + PromptToShellPrompt(*prompt, kind, drives_->Current());
        std::erase_if(env, [&](const std::string& s) {
          return s.rfind("PS1=", 0) == 0 || (kind == ShellKind::Zsh && UpperCp437(s.substr(0, 7)) == "PROMPT=");
        });
        env.push_back(ps1);
      }
      ChildScope scope(machine_);
      int rc = Spawn(InteractiveShellArguments(shell, kind), env, folder, last_exit_code_);
      return rc == 0 ? kOk : DosCodeForErrno(rc, HostOperation::OpenFile);
    }
    name = words[1];
    words.erase(words.begin(), words.begin() + 2);
  } else {
    name = std::string(program);
  }

  // The program, looked up as DOS looks it up: as named, or with .COM, .EXE, .BAT added.
  std::vector<std::string> candidates{name};
  std::size_t cut = name.find_last_of("\\:");
  if (name.find('.', cut == std::string::npos ? 0 : cut + 1) == std::string::npos) {
    for (const char* ext : {".COM", ".EXE", ".BAT"}) candidates.push_back(name + ext);
  }
  std::string host_path, dos_name;
  RunnableFile runnable;  // a program inside an archive runs from a copy, in the copy's folder
  for (const std::string& candidate : candidates) {
    Result<RunnableFile> found = drives_->Runnable(candidate);
    if (found.ok()) {
      runnable = std::move(found.value);
      host_path = runnable.path;
      dos_name = candidate;
      if (!runnable.folder.empty()) folder = runnable.folder;
      break;
    }
  }
  bool through_interpreter = IsInterpreter(program);
  if (host_path.empty()) {
    if (!through_interpreter) return kFileNotFound;
    ChildScope scope(machine_);
    std::fprintf(stderr, "Bad command or file name: %s\n", pc::Cp437ToUtf8(name).c_str());
    last_exit_code_ = 1;
    return kOk;
  }
  std::string upper = UpperCp437(dos_name);
  bool batch = upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".BAT") == 0;
  if (batch) {
    args = {"/bin/sh", host_path};
  } else if (IsExecutableFile(host_path)) {
    args = {host_path};
  } else {
    if (!through_interpreter) return kBadFormat;
    ChildScope scope(machine_);
    std::fprintf(stderr, "Cannot run %s: it is not a program of this host\n", pc::Cp437ToUtf8(name).c_str());
    last_exit_code_ = 1;
    return kOk;
  }
  for (const std::string& word : words) args.push_back(pc::Cp437ToUtf8(word));
  ChildScope scope(machine_);
  int rc = Spawn(args, env, folder, last_exit_code_);
  if (rc != 0) {
    if (!through_interpreter) return DosCodeForErrno(rc, HostOperation::OpenFile);
    std::fprintf(stderr, "Cannot run %s\n", pc::Cp437ToUtf8(name).c_str());
    last_exit_code_ = 1;
  }
  return kOk;
}

}  // namespace dos
