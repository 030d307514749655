// Files rendered side by side, each in a worker process of its own: one file's crash or
// a worker killed from outside costs that file alone. Workers take the next file from a
// counter they share, and send each result to the parent through their own pipe; the
// parent reports, and replaces a worker that dies with files left.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

#include "render/render_file.h"

namespace render {

struct WorkerHooks {
  // Renders job `index` (runs in a worker).
  std::function<FileResult(std::size_t index)> run;
  // A result arrived (runs in the parent, in the order results arrive).
  std::function<void(std::size_t index, const FileResult& result)> done;
  // Job `index` was lost with its worker, `pid`, which had not finished it: the parent
  // cleans up after it.
  std::function<void(std::size_t index, pid_t pid)> lost;
};

// Runs jobs 0..count-1 on `workers` processes; with one worker (or one job) in this
// process. Returns once every job has a result.
void RunJobs(std::size_t count, int workers, const WorkerHooks& hooks);

// The number of cores this process may run on.
int CoreCount();

}  // namespace render
