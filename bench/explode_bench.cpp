// How long a user waits for a job bag to explode into a folder, against the
// yardsticks measured in the same run:
//   - `unzip -q` exploding the same package, run as a child process in turn
//     with the library (ratio_to_unzip), and the read and write calls each
//     makes (io_calls_vs_unzip; the child's calls are read from this
//     process's counters once it is reaped);
//   - raw zlib inflate of the same entries from memory, each written with
//     one call (ratio_to_raw_inflate_write): the physical limit.
// Corpora: 1,000, 10,000 and 100,000 small entries, and a job bag of 2,018
// files (100 MiB text-like, 50 MiB random, 2,000 files of 1 to 20 KB in
// nested folders). Every entry is an asset of the job bag, as in a job bag
// the host packaged. The packages are made once, in a scratch folder that is
// removed when the program ends.
#include <benchmark/benchmark.h>

#include <map>

#include "bench/BenchSupport.h"
#include "bench/LibraryJobBags.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Seconds;

// A job bag of `files` packaged as one UCF file by the library itself.
fs::path MakePackage(const std::string& name, const std::vector<bench::CorpusFile>& files) {
  fs::path folder = bench::WorkDir() / (name + "-folder");
  bench::WriteJobBagFolder(folder, files);
  fs::path package = bench::WorkDir() / (name + ".ucf");
  bench::PackageJobBag(folder, package);
  fs::remove_all(folder);
  return package;
}

struct Totals {
  double ours = 0, unzip = 0, ours_system = 0, unzip_system = 0, unzip_peak_mib = 0;
  bench::IoCalls ours_calls, unzip_calls;
};

// One turn of the library, then one of unzip, on fresh destinations; the
// library's time.
double ExplodeBoth(const fs::path& package, Totals& totals) {
  const fs::path ours = bench::WorkDir() / "out-ours";
  const fs::path theirs = bench::WorkDir() / "out-unzip";
  fs::remove_all(ours);
  fs::remove_all(theirs);
  bench::IoCalls calls = bench::CurrentIoCalls();
  double system = bench::SystemSeconds();
  Clock::time_point start = Clock::now();
  bench::ExplodeJobBag(package, ours);
  const double seconds = Seconds(start);
  totals.ours += seconds;
  totals.ours_system += bench::SystemSeconds() - system;
  bench::IoCalls after = bench::CurrentIoCalls();
  totals.ours_calls.reads += (after - calls).reads;
  totals.ours_calls.writes += (after - calls).writes;
  bench::ChildRun run = bench::RunChild({"unzip", "-q", "-o", package.string(), "-d", theirs.string()});
  if (!run.ok) abort();
  totals.unzip += run.seconds;
  totals.unzip_system += run.system_seconds;
  totals.unzip_peak_mib = std::max(totals.unzip_peak_mib, run.peak_mib);
  totals.unzip_calls.reads += run.calls.reads;
  totals.unzip_calls.writes += run.calls.writes;
  fs::remove_all(ours);
  fs::remove_all(theirs);
  return seconds;
}

void Report(benchmark::State& state, const Totals& totals) {
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_s"] = totals.ours / n;
  state.counters["unzip_s"] = totals.unzip / n;
  state.counters["ratio_to_unzip"] = totals.ours / totals.unzip;
  state.counters["sys_s"] = totals.ours_system / n;
  state.counters["unzip_sys_s"] = totals.unzip_system / n;
  state.counters["io_calls"] = totals.ours_calls.Total() / n;
  state.counters["write_calls"] = totals.ours_calls.writes / n;
  state.counters["io_calls_vs_unzip"] =
      static_cast<double>(totals.ours_calls.Total()) / static_cast<double>(totals.unzip_calls.Total());
}

// state.range(0) small entries.
void BM_ExplodeSmallEntries(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  if (!bench::HaveProgram("unzip")) {
    state.SkipWithError("unzip is not installed");
    return;
  }
  const fs::path package = MakePackage("small-" + std::to_string(count), bench::SmallFiles(count));
  Totals totals;
  for (auto _ : state) {
    state.SetIterationTime(ExplodeBoth(package, totals));
  }
  Report(state, totals);
  fs::remove(package);
}
BENCHMARK(BM_ExplodeSmallEntries)->ArgName("entries")->Arg(1000)->Arg(10000)->Iterations(3)
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplodeSmallEntries)->ArgName("entries")->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ExplodeJobBag(benchmark::State& state) {
  if (!bench::HaveProgram("unzip")) {
    state.SkipWithError("unzip is not installed");
    return;
  }
  const std::vector<bench::CorpusFile> files = bench::JobBagFiles();
  const fs::path package = MakePackage("jobbag", files);
  std::vector<std::string> compressed;
  for (const bench::CorpusFile& f : files) compressed.push_back(bench::RawDeflate(f.data, 8));
  Totals totals;
  double limit = 0;
  for (auto _ : state) {
    state.SetIterationTime(ExplodeBoth(package, totals));
    const fs::path raw = bench::WorkDir() / "out-raw";
    fs::remove_all(raw);
    Clock::time_point start = Clock::now();
    bench::RawInflateAndWrite(files, compressed, raw);
    limit += Seconds(start);
    fs::remove_all(raw);
  }
  Report(state, totals);
  state.counters["ratio_to_raw_inflate_write"] = totals.ours / limit;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench::TotalBytes(files)));
  fs::remove(package);
}
BENCHMARK(BM_ExplodeJobBag)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
