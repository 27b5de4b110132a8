// How long a user waits for a package of 100,000 small entries to open and
// list, and how much memory each entry holds while it is open, against the
// yardsticks measured in the same run:
//   - Python's zipfile opening and listing the same file, in a child
//     process that times its own open and list so that its start-up does
//     not count (vs_python);
//   - libzip opening and listing it in this process, where it is installed
//     (vs_libzip, libzip_bytes_per_entry).
// Two of the library's paths are measured: the UCF package library's entry
// iterator (BM_OpenAndListUcf), and the job bag's tree of names walked as
// the host walks it, torn down at the end (BM_JobBagTreeWalk).
// bytes_per_entry is the heap held while the package is open, per entry.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <functional>

#include "bench/BenchSupport.h"
#include "pkg/IPackage.h"
#include "pkg/IPkgStream.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqPath.h"
#include "platform/tqs/TqString.h"
#include "zeblib/JobBag.h"
#include "zeblib/JobBagPackage.h"
#include "zeblib/URI.h"
#ifdef ZEB_HAVE_LIBZIP
#include <zip.h>
#endif

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Seconds;

constexpr int kEntries = 100000;

pkg::zip::ZipPackageFactory& Factory() { return *pkg::zip::ZipPackageFactory::GetInstance(); }

// 100,000 small entries in 100 folders, and an empty manifest, so that it
// opens as a job bag too.
const std::string& ManyEntriesPackage() {
  static const std::string path = [] {
    const std::string p = (bench::WorkDir() / "many.ucf").string();
    auto package = Factory().CreatePackage(p, "application/x-bench", true);
    auto write = [&package](const std::string& name, const std::string& body) {
      auto stream = package->GetFile(name, false)->OpenStream(pkg::kPkgModeOut, false);
      stream->write(body.data(), static_cast<std::streamsize>(body.size()));
      stream->Close();
    };
    write("Manifest.fvjb", bench::ManifestText({}));
    for (int i = 0; i < kEntries; ++i) {
      write("content/dir" + std::to_string(i % 100) + "/e" + std::to_string(i), "entry body " + std::to_string(i));
    }
    package->CommitUpdate();
    return p;
  }();
  return path;
}

// Heap in use, in bytes: small blocks and mapped ones.
double HeapBytes() {
  struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// Python's own time to open and list the package; 0 when it cannot run.
double PythonOpenAndList(const std::string& path) {
  const std::string command =
      "python3 -c \"import sys, time, zipfile\n"
      "t = time.perf_counter()\n"
      "n = len(zipfile.ZipFile(sys.argv[1]).namelist())\n"
      "print(time.perf_counter() - t)\" '" +
      path + "'";
  FILE* child = popen(command.c_str(), "r");
  double seconds = 0;
  if (child == nullptr) return 0;
  if (std::fscanf(child, "%lf", &seconds) != 1) seconds = 0;
  pclose(child);
  return seconds;
}

#ifdef ZEB_HAVE_LIBZIP
// libzip's time to open and list; the heap it holds open goes to `bytes`.
double LibzipOpenAndList(const std::string& path, double& bytes) {
  Clock::time_point start = Clock::now();
  const double heap = HeapBytes();
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) abort();
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) benchmark::DoNotOptimize(zip_get_name(archive, i, 0));
  bytes = HeapBytes() - heap;
  zip_discard(archive);
  return Seconds(start);
}
#endif

struct Totals {
  double ours = 0, python = 0, libzip = 0, bytes = 0, libzip_bytes = 0;
};

// `open_and_list` opens, lists, and hands the listed count and held heap
// back; the package is released when it returns. Python and libzip take
// their turns after each.
void Measure(benchmark::State& state, const std::function<size_t(double& held)>& open_and_list) {
  const std::string& path = ManyEntriesPackage();
  Totals totals;
  size_t listed = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    double held = 0;
    listed = open_and_list(held);
    const double seconds = Seconds(start);
    state.SetIterationTime(seconds);
    totals.ours += seconds;
    totals.bytes = std::max(totals.bytes, held);
    totals.python += PythonOpenAndList(path);
#ifdef ZEB_HAVE_LIBZIP
    double libzip_bytes = 0;
    totals.libzip += LibzipOpenAndList(path, libzip_bytes);
    totals.libzip_bytes = std::max(totals.libzip_bytes, libzip_bytes);
#endif
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["entries"] = static_cast<double>(listed);
  state.counters["ours_s"] = totals.ours / n;
  state.counters["bytes_per_entry"] = totals.bytes / kEntries;
  if (totals.python > 0) state.counters["vs_python"] = totals.ours / totals.python;
  if (totals.libzip > 0) {
    state.counters["vs_libzip"] = totals.ours / totals.libzip;
    state.counters["libzip_bytes_per_entry"] = totals.libzip_bytes / kEntries;
  }
}

void BM_OpenAndListUcf(benchmark::State& state) {
  Measure(state, [](double& held) {
    const double heap = HeapBytes();
    auto package = Factory().OpenPackage(ManyEntriesPackage(), pkg::kPkgOpenRead);
    size_t listed = 0;
    for (auto it = package->GetEntryIterator(nullptr, ""); it->IsValid(); it->Next()) {
      benchmark::DoNotOptimize(it->GetEntry()->GetName());
      ++listed;
    }
    held = HeapBytes() - heap;
    return listed;
  });
}
BENCHMARK(BM_OpenAndListUcf)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

size_t Walk(zeblib::JobBagPackage& package, const vendra::tqs::TqPath& folder) {
  size_t listed = 0;
  const uint32_t count = package.GetChildCount(folder);
  for (uint32_t i = 0; i < count; ++i) {
    vendra::tqs::TqPath entry = folder + package.GetChildName(i, folder);
    listed += package.HasChildren(entry) ? Walk(package, entry) : 1;
  }
  return listed;
}

void BM_JobBagTreeWalk(benchmark::State& state) {
  zeblib::URI uri;
  if (!zeblib::URI::FromFile(vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString(ManyEntriesPackage())), uri)) abort();
  Measure(state, [&uri](double& held) {
    const double heap = HeapBytes();
    zeblib::SmartPtr<zeblib::JobBag> bag = zeblib::JobBag::Open(uri, 0);
    zeblib::SmartPtr<zeblib::JobBagPackage> package = bag ? bag->GetPackage() : nullptr;
    if (!package) abort();
    size_t listed = Walk(*package, vendra::tqs::TqPath());
    held = HeapBytes() - heap;
    return listed;
  });
}
BENCHMARK(BM_JobBagTreeWalk)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
