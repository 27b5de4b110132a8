// How long a user waits for a job-bag folder to be packaged as one UCF file,
// against the yardsticks measured in the same run:
//   - `zip -r -q -6` of the same folder, run as a child process in turn with
//     the library (ratio_to_zip);
//   - raw zlib deflate of the same bytes from memory with the package
//     writer's settings (level -1, window -15, memory level 9) for the job
//     bag of large files (ratio_to_raw_deflate): the physical limit.
// Corpora: job-bag folders of 1,000, 10,000 and 100,000 small files, and of
// 2,018 files (100 MiB text-like, 50 MiB random, 2,000 files of 1 to 20 KB
// in nested folders), each file an asset. They are written once, in a
// scratch folder that is removed when the program ends.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "bench/LibraryJobBags.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Seconds;

struct Totals {
  double ours = 0, zip = 0;
  double ours_bytes = 0, zip_bytes = 0;
};

// One turn of the library, then one of zip; the library's time.
double PackageBoth(const fs::path& folder, Totals& totals) {
  const fs::path ours = bench::WorkDir() / "ours.ucf";
  const fs::path theirs = bench::WorkDir() / "theirs.zip";
  fs::remove(ours);
  fs::remove(theirs);
  Clock::time_point start = Clock::now();
  bench::PackageJobBag(folder, ours);
  const double seconds = Seconds(start);
  totals.ours += seconds;
  bench::ChildRun run = bench::RunChild({"zip", "-r", "-q", "-6", theirs.string(), "."}, folder);
  if (!run.ok) abort();
  totals.zip += run.seconds;
  totals.ours_bytes += static_cast<double>(fs::file_size(ours));
  totals.zip_bytes += static_cast<double>(fs::file_size(theirs));
  fs::remove(ours);
  fs::remove(theirs);
  return seconds;
}

void Report(benchmark::State& state, const Totals& totals) {
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_s"] = totals.ours / n;
  state.counters["zip_s"] = totals.zip / n;
  state.counters["ratio_to_zip"] = totals.ours / totals.zip;
  state.counters["size_vs_zip"] = totals.ours_bytes / totals.zip_bytes;
}

void BM_PackageSmallFiles(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  if (!bench::HaveProgram("zip")) {
    state.SkipWithError("zip is not installed");
    return;
  }
  const fs::path folder = bench::WorkDir() / ("small-" + std::to_string(count));
  bench::WriteJobBagFolder(folder, bench::SmallFiles(count));
  Totals totals;
  for (auto _ : state) state.SetIterationTime(PackageBoth(folder, totals));
  Report(state, totals);
  state.SetItemsProcessed(state.iterations() * count);
  fs::remove_all(folder);
}
BENCHMARK(BM_PackageSmallFiles)->ArgName("files")->Arg(1000)->Arg(10000)->Iterations(3)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackageSmallFiles)->ArgName("files")->Arg(100000)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PackageJobBag(benchmark::State& state) {
  if (!bench::HaveProgram("zip")) {
    state.SkipWithError("zip is not installed");
    return;
  }
  const std::vector<bench::CorpusFile> files = bench::JobBagFiles();
  const fs::path folder = bench::WorkDir() / "jobbag";
  bench::WriteJobBagFolder(folder, files);
  Totals totals;
  double limit = 0;
  for (auto _ : state) {
    state.SetIterationTime(PackageBoth(folder, totals));
    Clock::time_point start = Clock::now();
    for (const bench::CorpusFile& f : files) benchmark::DoNotOptimize(bench::RawDeflate(f.data, 9));
    limit += Seconds(start);
  }
  Report(state, totals);
  state.counters["ratio_to_raw_deflate"] = totals.ours / limit;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench::TotalBytes(files)));
  fs::remove_all(folder);
}
BENCHMARK(BM_PackageJobBag)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
