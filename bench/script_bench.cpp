// What the script methods "SVpk" and "SVui" cost over the job-bag library's
// own packaging and explode of the same folder, in one run:
//   - "SVpk" of a job-bag folder through the plug-in's UCF service, against
//     the library packaging that folder as a job bag (ratio_to_library);
//   - "SVui" of the package "SVpk" made, against the library exploding the
//     package it made (ratio_to_library);
//   - the peak resident memory that packing and unpacking one large entry
//     adds, for entries of 32 and 256 MiB (peak_growth_mib): flat when the
//     service streams.
// The requests go through the stand-in host as a script's would: the
// plug-in is loaded in this process, its classes declared, its shared XML
// parser bound. Corpora: 10,000 small files, and a job bag of 2,018 files
// (100 MiB text-like, 50 MiB random, 2,000 small files in nested folders),
// each file an asset, written once in a scratch folder that is removed when
// the program ends.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <map>

#include "bench/BenchSupport.h"
#include "bench/LibraryJobBags.h"
#include "platform/host/ScriptProvider.h"
#include "platform/host/Session.h"
#include "source/components/zeb/ZEBPlugIn.h"
#include "source/components/zeb/ZEBScriptProvider.h"
#include "source/components/zeb/resources/ZEBBossDeclarations.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Seconds;

constexpr PluginID kPluginID = 0x42;

// The host session with the plug-in loaded, for the whole program.
void StartHost() {
  static const bool started = [] {
    bench::WorkDir();  // TMPDIR and the cache folder first
    if (!host::StartSession()) abort();
    host::DeclareClasses(zeb::BossDeclarations());
    if (!zeb::ThePlugIn().Load(GetExecutionContextSession())) abort();
    zeb::ThePlugIn().LoadFactories(kPluginID, GetExecutionContextSession());
    return true;
  }();
  static_cast<void>(started);
}

ScriptData Text(const fs::path& path) { return ScriptData::String(WideString::FromUTF8(path.string())); }

void Pack(const fs::path& folder, const fs::path& package) {
  host::ScriptRequest request;
  request.SetParameter(zeb::kFolderToPackParameter, Text(folder));
  request.SetParameter(zeb::kPackageFileParameter, Text(package));
  if (host::RunScriptMethod(zeb::kPackMethod, &request, nullptr) != kSuccess) abort();
}

void Unpack(const fs::path& package, const fs::path& folder) {
  host::ScriptRequest request;
  request.SetParameter(zeb::kPackageFileParameter, Text(package));
  request.SetParameter(zeb::kTargetFolderParameter, Text(folder));
  if (host::RunScriptMethod(zeb::kUnpackMethod, &request, nullptr) != kSuccess) abort();
}

template <class Fn>
double Timed(Fn&& fn) {
  const Clock::time_point start = Clock::now();
  fn();
  return Seconds(start);
}

const fs::path& Corpus(const std::string& name, const std::vector<bench::CorpusFile>& files) {
  static std::map<std::string, fs::path> made;
  auto [it, fresh] = made.emplace(name, bench::WorkDir() / (name + "-folder"));
  if (fresh) bench::WriteJobBagFolder(it->second, files);
  return it->second;
}

struct Turns {
  double script = 0;
  double library = 0;
};

void Report(benchmark::State& state, const Turns& turns) {
  const double n = static_cast<double>(state.iterations());
  state.counters["script_s"] = turns.script / n;
  state.counters["library_s"] = turns.library / n;
  state.counters["ratio_to_library"] = turns.script / turns.library;
}

// One turn of each, in turn, into fresh targets; the script's time.
double PackBoth(const fs::path& folder, Turns& turns) {
  const fs::path ours = bench::WorkDir() / "script.ucf";
  const fs::path theirs = bench::WorkDir() / "library.ucf";
  fs::remove(ours);
  fs::remove(theirs);
  const double script = Timed([&] { Pack(folder, ours); });
  turns.script += script;
  turns.library += Timed([&] { bench::PackageJobBag(folder, theirs); });
  return script;
}

double UnpackBoth(const fs::path& ours, const fs::path& theirs, Turns& turns) {
  const fs::path ourFolder = bench::WorkDir() / "out-script";
  const fs::path theirFolder = bench::WorkDir() / "out-library";
  fs::remove_all(ourFolder);
  fs::remove_all(theirFolder);
  const double script = Timed([&] { Unpack(ours, ourFolder); });
  turns.script += script;
  turns.library += Timed([&] { bench::ExplodeJobBag(theirs, theirFolder); });
  fs::remove_all(ourFolder);
  fs::remove_all(theirFolder);
  return script;
}

std::vector<bench::CorpusFile> CorpusFor(int64_t which) {
  return which == 0 ? bench::SmallFiles(10000) : bench::JobBagFiles();
}
const char* CorpusName(int64_t which) { return which == 0 ? "small" : "jobbag"; }

// state.range(0): 0 the small files, 1 the job bag.
void BM_PackFolder(benchmark::State& state) {
  StartHost();
  const std::vector<bench::CorpusFile> files = CorpusFor(state.range(0));
  const fs::path& folder = Corpus(CorpusName(state.range(0)), files);
  Turns turns;
  for (auto _ : state) state.SetIterationTime(PackBoth(folder, turns));
  Report(state, turns);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench::TotalBytes(files)));
}
BENCHMARK(BM_PackFolder)->ArgName("corpus")->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UnpackPackage(benchmark::State& state) {
  StartHost();
  const std::vector<bench::CorpusFile> files = CorpusFor(state.range(0));
  const fs::path& folder = Corpus(CorpusName(state.range(0)), files);
  const fs::path ours = bench::WorkDir() / "unpack-script.ucf";
  const fs::path theirs = bench::WorkDir() / "unpack-library.ucf";
  fs::remove(ours);
  fs::remove(theirs);
  Pack(folder, ours);
  bench::PackageJobBag(folder, theirs);
  Turns turns;
  for (auto _ : state) state.SetIterationTime(UnpackBoth(ours, theirs, turns));
  Report(state, turns);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench::TotalBytes(files)));
  fs::remove(ours);
  fs::remove(theirs);
}
BENCHMARK(BM_UnpackPackage)->ArgName("corpus")->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// state.range(0) MiB in one entry, packed and unpacked; the runs go from
// small to large, so each one's growth is over the peak of those before.
void BM_LargeEntryMemory(benchmark::State& state) {
  StartHost();
  const size_t size = static_cast<size_t>(state.range(0)) << 20;
  const fs::path folder = bench::WorkDir() / "large";
  fs::remove_all(folder);
  fs::create_directories(folder);
  {
    // Written in pieces, so the data never lies in this process whole.
    std::ofstream out(folder / "large.bin", std::ios::binary);
    const std::string piece = bench::TextLike(1 << 20, 3) + bench::Incompressible(1 << 20, 4);
    for (size_t written = 0; written < size; written += piece.size()) out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  }
  const fs::path package = bench::WorkDir() / "large.ucf";
  const fs::path target = bench::WorkDir() / "large-out";
  const double before = PeakResidentMiB();
  double seconds = 0;
  for (auto _ : state) {
    fs::remove(package);
    fs::remove_all(target);
    seconds = Timed([&] {
      Pack(folder, package);
      Unpack(package, target);
    });
    state.SetIterationTime(seconds);
  }
  state.counters["peak_growth_mib"] = PeakResidentMiB() - before;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * size));
  fs::remove(package);
  fs::remove_all(target);
  fs::remove_all(folder);
}
BENCHMARK(BM_LargeEntryMemory)->ArgName("MiB")->Arg(32)->Arg(256)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
