// libs: vorla_viewer
// The catalog: a full scan of a folder larger than the table takes, and the SAUCE probes
// of one browser window (11 entries).
#include <benchmark/benchmark.h>

#include <string>

#include "tests/viewer/catalog_fixture.h"
#include "viewer/catalog.h"

namespace {

using viewer::testing::DosOver;
using viewer::testing::SauceBytes;
using viewer::testing::TempFolder;

// 30 subdirectories and 220 files: the scan stops at 225 entries.
void BM_ScanCatalog(benchmark::State& state) {
  TempFolder folder;
  for (int i = 0; i < 30; ++i) folder.Folder("DIR" + std::to_string(i));
  for (int i = 0; i < 220; ++i) folder.File("ART" + std::to_string(i) + ".ANS");
  DosOver env(folder);
  viewer::Catalog catalog;
  for (auto _ : state) {
    viewer::ScanCatalog(catalog, *env.dos, "*.*", 'E');
    benchmark::DoNotOptimize(catalog.CatalogCount);
  }
  state.counters["entries"] = catalog.CatalogCount;
}
BENCHMARK(BM_ScanCatalog)->Unit(benchmark::kMicrosecond);

// Only the table work of a scan: 225 insertions, each shifting the slots above it.
void BM_InsertionShifts(benchmark::State& state) {
  viewer::Catalog catalog;
  for (auto _ : state) {
    for (std::size_t i = 0; i < viewer::kCatalogScanLimit; ++i) viewer::ShiftEntriesDown(catalog, 0);
    benchmark::DoNotOptimize(catalog.Entries.data());
  }
}
BENCHMARK(BM_InsertionShifts)->Unit(benchmark::kMicrosecond);

// One window of 11 files of 20 KB that end in a SAUCE record, probed afresh each time.
void BM_ProbeSauce(benchmark::State& state) {
  TempFolder folder;
  for (int i = 0; i < 11; ++i) {
    folder.File("PIC" + std::to_string(i) + ".ANS", std::string(20000, 'a') + SauceBytes("Title", "Author"));
  }
  DosOver env(folder);
  viewer::Catalog catalog;
  viewer::ScanCatalog(catalog, *env.dos, "*.*", 'A');
  for (auto _ : state) {
    for (int i = 0; i < 11; ++i) {
      catalog[i].Kind = viewer::EntryKind::PlainFile;
      catalog[i].SauceProbed = 0;
      viewer::ProbeSauce(catalog[i], *env.dos);
    }
    benchmark::DoNotOptimize(catalog[10].Kind);
  }
}
BENCHMARK(BM_ProbeSauce)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
