// An output file that appears under its name only when it is complete: it is written
// under a temporary name in the same folder (".NAME.PID.part") and renamed at the end, so
// a run that is killed never leaves a half-written picture, and a rerun finds either the
// whole picture or none. The temporary file is removed on failure, by the signal
// handlers of the process writing it, and by the parent of a worker that was killed.
// A name that is a device or a pipe (/dev/stdout, a FIFO) is written to as it is.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <string>

namespace render {

// The name is a device, a pipe or a socket (after links): written straight, never renamed over.
bool IsSpecialFile(const std::string& path);

// The temporary name a process with this id writes `path` under.
std::string PartialPath(const std::string& path, pid_t pid);

class AtomicOutput {
 public:
  AtomicOutput() = default;
  ~AtomicOutput();  // not committed: the temporary file goes
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  // Makes the folders up to the file as needed and opens the temporary file.
  bool Open(const std::string& path, std::string& error);
  std::FILE* File() const { return file_; }
  enum class Result { Written, AlreadyThere, Failed };
  // Closes and renames; with replace false an existing file (one that appeared while
  // this one was written) is left as it is and this one discarded.
  Result Commit(bool replace, std::string& error);

 private:
  void Discard();

  std::string path_, partial_;
  std::FILE* file_ = nullptr;
};

// Removes the temporary file of the output being written, if any, from a signal handler
// (async-signal-safe), then lets the signal end the process.
void InstallPartialCleanup();

}  // namespace render
