// libs: vorla_dos
// Find first/next over a folder of 10 000 files, and opening a file by its short name there.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "dos/dos.h"
#include "tests/support/dos_setup.h"

namespace {

constexpr int kFiles = 10000;

// One folder per naming style, made once: 8.3 names, or long names that all get NAME~N.
class BigFolder {
 public:
  explicit BigFolder(bool long_names) {
    std::string pattern = (std::filesystem::temp_directory_path() / "dos-bench-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    char name[64];
    for (int i = 0; i < kFiles; ++i) {
      std::snprintf(name, sizeof name, long_names ? "art piece number %05d.ans" : "F%05d.ANS", i);
      std::ofstream(root_ + "/" + name) << "x";
    }
    // Listings of a folder changed this very moment are not cached; let it settle.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ~BigFolder() { std::filesystem::remove_all(root_); }
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
};

BigFolder& Folder(bool long_names) {
  static BigFolder plain(false), long_ones(true);
  return long_names ? long_ones : plain;
}

void FindAll(benchmark::State& state, bool long_names, bool fresh_dos) {
  auto machine = pc::Machine::Virtual();
  auto dos = std::make_unique<dos::Dos>(*machine, test_support::DriveCSetup(Folder(long_names).Root()));
  std::int64_t entries = 0;
  for (auto _ : state) {
    if (fresh_dos) {
      state.PauseTiming();
      dos = std::make_unique<dos::Dos>(*machine, test_support::DriveCSetup(Folder(long_names).Root()));
      state.ResumeTiming();
    }
    dos::SearchRecord record;
    int count = 0;
    for (int rc = dos->FindFirst("*.*", 0, record); rc == dos::kOk; rc = dos->FindNext(record)) ++count;
    if (count != kFiles) state.SkipWithError("wrong count");
    entries += count;
  }
  state.SetItemsProcessed(entries);
}

void BM_FindAll_ShortNames(benchmark::State& state) { FindAll(state, false, false); }
void BM_FindAll_LongNames(benchmark::State& state) { FindAll(state, true, false); }
void BM_FindAll_LongNames_FirstListing(benchmark::State& state) { FindAll(state, true, true); }

void OpenByShortName(benchmark::State& state, bool long_names) {
  auto machine = pc::Machine::Virtual();
  dos::Dos dos(*machine, test_support::DriveCSetup(Folder(long_names).Root()));
  char name[32];
  int i = 0;
  for (auto _ : state) {
    i = (i * 7919 + 13) % kFiles;
    // Sorted "art piece number 00000.ans" ... take ~1 ... ~10000.
    if (long_names) std::snprintf(name, sizeof name, i + 1 < 10 ? "ARTPIE~%d.ANS" : i + 1 < 100 ? "ARTPI~%d.ANS" : i + 1 < 1000 ? "ARTP~%d.ANS" : i + 1 < 10000 ? "ART~%d.ANS" : "AR~%d.ANS", i + 1);
    else std::snprintf(name, sizeof name, "f%05d.ans", i);
    dos::Result<dos::Handle> handle = dos.Open(name, dos::OpenMode::Read);
    if (!handle.ok()) {
      state.SkipWithError(name);
      break;
    }
    dos.Close(handle.value);
  }
}

void BM_OpenByShortName_ShortNames(benchmark::State& state) { OpenByShortName(state, false); }
void BM_OpenByShortName_LongNames(benchmark::State& state) { OpenByShortName(state, true); }

}  // namespace

BENCHMARK(BM_FindAll_ShortNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAll_LongNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAll_LongNames_FirstListing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenByShortName_ShortNames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenByShortName_LongNames)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
