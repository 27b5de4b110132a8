// Speed of the UCF package library, each against a yardstick in one run:
//   - opening a package of 100,000 small entries and listing them, against
//     Python's zipfile opening and listing the same file (a child process
//     that times its own open and list, so its start-up does not count);
//   - writing 10,000 small entries into a new package;
//   - writing and reading 256 MiB of mixed data (text-like and random)
//     through entry streams, against raw zlib deflate and inflate of the
//     same bytes with the same settings (level -1, window -15, memory 9),
//     and how much the peak resident memory grows meanwhile (it should not:
//     entry data is streamed).
// Counters "vs_*" give library time over yardstick time.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/ScratchDir.h"
#include "pkg/IPackage.h"
#include "pkg/IPkgStream.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/zip/ZipPackageFactory.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr size_t kMixedSize = 256u << 20;
// Mixed switches between words and random bytes at every kBlock, and the package streams move data
// in pieces of this size. It must divide kMixedSize evenly, here into 256 blocks, because the
// write loop in BM_WriteRead256MiBMixed passes a full kBlock each time.
constexpr size_t kBlock = 1 << 20;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The process's peak resident memory so far, in MiB.
double PeakRssMiB() {
  // VmHWM is the kernel's high-water mark, so it never falls when memory is freed. If the file
  // can't be opened or holds no such line, the result is 0.
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  double kib = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %lf kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib / 1024;
}

// Below $TMPDIR, removed when the program ends.
const fs::path& WorkDir() {
  // The function-local static creates the folder on the first call, and its destructor runs at
  // normal program exit, so all benchmarks share one folder.
  static const bench::ScratchDir dir("pkgbench");
  return dir.path();
}

pkg::zip::ZipPackageFactory& Factory() { return *pkg::zip::ZipPackageFactory::GetInstance(); }

void WriteEntry(pkg::IPackage& package, const std::string& name, const char* data, size_t size) {
  auto stream = package.GetFile(name, false)->OpenStream(pkg::kPkgModeOut, false);
  stream->write(data, static_cast<std::streamsize>(size));
  stream->Close();
}

// Built once, on first use, and then shared. Callers fetch it before their timing loops so that
// the build isn't measured, and must leave the file unchanged for the others. Entry 12345, for
// example, is "content/dir45/e12345" with the body "entry body 12345"; each of the 100 folders
// gets 1,000 entries.
const std::string& ManyEntriesPackage() {
  static const std::string path = [] {
    const std::string p = (WorkDir() / "many.ucf").string();
    auto package = Factory().CreatePackage(p, "application/x-bench", true);
    for (int i = 0; i < 100000; ++i) {
      const std::string body = "entry body " + std::to_string(i);
      WriteEntry(*package, "content/dir" + std::to_string(i % 100) + "/e" + std::to_string(i),
                 body.data(), body.size());
    }
    package->CommitUpdate();
    return p;
  }();
  return path;
}

std::string Mixed() {
  std::string data(kMixedSize, '\0');
  // The fixed seed gives the same bytes in every run, so results stay comparable.
  std::mt19937 rng(42);
  static const char* const kWords[] = {"package ", "entry ",  "stream ", "deflate ",
                                       "mimetype ", "update ", "commit ", "record "};
  for (size_t at = 0; at < data.size(); at += kBlock) {
    const size_t n = std::min(kBlock, data.size() - at);
    if ((at / kBlock) % 2 == 0) {
      // The inner loop advances i one character at a time, so the header has no increment. The
      // check against n cuts the last word at the block's end, which keeps the write inside data.
      for (size_t i = 0; i < n;) {
        const char* w = kWords[rng() % 8];
        for (; *w != '\0' && i < n; ++w) data[at + i++] = *w;
      }
    } else {
      for (size_t i = 0; i < n; ++i) data[at + i] = static_cast<char>(rng());
    }
  }
  return data;
}

const std::string& MixedData() {
  static const std::string data = Mixed();
  return data;
}

void BM_OpenAndList100k(benchmark::State& state) {
  const std::string& path = ManyEntriesPackage();
  size_t listed = 0;
  for (auto _ : state) {
    auto package = Factory().OpenPackage(path, pkg::kPkgOpenRead);
    // Reset on each pass, so the counter reports the entries of one listing and not the sum over
    // all passes.
    listed = 0;
    for (auto it = package->GetEntryIterator(nullptr, ""); it->IsValid(); it->Next()) {
      // Keeps the compiler from dropping the name lookup, whose result is otherwise unused.
      benchmark::DoNotOptimize(it->GetEntry()->GetName());
      ++listed;
    }
  }
  state.counters["entries"] = static_cast<double>(listed);
}

void BM_PythonOpenAndList100k(benchmark::State& state) {
  const std::string& path = ManyEntriesPackage();
  // The clock starts after the imports and stops before printing, so the child reports only the
  // open and list. The single quotes keep a path with spaces as one argument.
  const std::string command =
      "python3 -c \"import sys, time, zipfile\n"
      "t = time.perf_counter()\n"
      "n = len(zipfile.ZipFile(sys.argv[1]).namelist())\n"
      "print(time.perf_counter() - t)\" '" +
      path + "'";
  for (auto _ : state) {
    FILE* child = popen(command.c_str(), "r");
    double seconds = 0;
    // The null test comes first, so fscanf never sees a failed popen. A child that prints no
    // number also ends the benchmark with an error instead of a false time.
    if (child == nullptr || std::fscanf(child, "%lf", &seconds) != 1) {
      state.SkipWithError("python3 failed");
      if (child != nullptr) pclose(child);
      return;
    }
    pclose(child);
    state.SetIterationTime(seconds);
  }
}

void BM_Write10kSmallEntries(benchmark::State& state) {
  const std::string path = (WorkDir() / "small.ucf").string();
  const std::string body(200, 's');
  for (auto _ : state) {
    auto package = Factory().CreatePackage(path, "application/x-bench", true);
    for (int i = 0; i < 10000; ++i) {
      WriteEntry(*package, "e" + std::to_string(i), body.data(), body.size());
    }
    package->CommitUpdate();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}

// Removes every entry of the 100,000-entry package and saves; each pass
// works on a fresh copy.
void BM_RemoveAll100kAndSave(benchmark::State& state) {
  const std::string& source = ManyEntriesPackage();
  const std::string path = (WorkDir() / "remove.ucf").string();
  for (auto _ : state) {
    // The copy, the open and the gathering of names run with the clock stopped, leaving removal
    // and saving to be timed. Working on a copy keeps the shared package whole for later passes
    // and benchmarks.
    state.PauseTiming();
    fs::copy_file(source, path, fs::copy_options::overwrite_existing);
    auto package = Factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
    std::vector<std::string> names;
    // Names are collected first, so no entry is removed while the iterator is still walking the
    // package. The "mimetype" entry and names ending in a slash are left in place.
    for (auto it = package->GetEntryIterator(nullptr, ""); it->IsValid(); it->Next()) {
      const std::string name = it->GetEntry()->GetName();
      if (name != "mimetype" && name.back() != '/') names.push_back(name);
    }
    state.ResumeTiming();
    for (const auto& name : names) package->GetFile(name, true)->Remove();
    package->Save();
    state.counters["removed"] = static_cast<double>(names.size());
  }
}

double RawDeflate(const std::string& data, std::string* out) {
  const auto start = Clock::now();
  z_stream z{};
  // A negative window means raw deflate with no zlib header or trailer, as ZIP entries store it.
  // RawInflate must use the same value.
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  // With room for deflateBound bytes, the single Z_FINISH call below can compress everything
  // without a loop. The buffer is then cut to total_out.
  out->assign(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out->data());
  z.avail_out = static_cast<uInt>(out->size());
  // The checksum is computed only for its cost, since a ZIP writer has to compute one too; its
  // value is dropped.
  uint32_t crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  benchmark::DoNotOptimize(crc);
  deflate(&z, Z_FINISH);
  out->resize(z.total_out);
  deflateEnd(&z);
  return Seconds(Clock::now() - start);
}

double RawInflate(const std::string& compressed, size_t size) {
  // Allocated before the clock starts, so filling the buffer with zeros isn't counted. The size
  // must be that of the uncompressed data.
  std::string out(size, '\0');
  const auto start = Clock::now();
  z_stream z{};
  inflateInit2(&z, -15);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  z.avail_in = static_cast<uInt>(compressed.size());
  // Output is released one block at a time, so each CRC runs over bytes just inflated. Each
  // block's CRC starts again from 0, as only the work matters here.
  for (size_t at = 0; at < size; at += kBlock) {
    z.next_out = reinterpret_cast<Bytef*>(out.data() + at);
    z.avail_out = static_cast<uInt>(std::min(kBlock, size - at));
    inflate(&z, Z_NO_FLUSH);
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(out.data() + at),
                                               static_cast<uInt>(std::min(kBlock, size - at))));
    benchmark::DoNotOptimize(crc);
  }
  inflateEnd(&z);
  return Seconds(Clock::now() - start);
}

void BM_WriteRead256MiBMixed(benchmark::State& state) {
  const std::string& data = MixedData();
  const std::string path = (WorkDir() / "mixed.ucf").string();
  std::string compressed(data.size() + (1 << 20), '\0');
  // Read after the input and the compressed buffer exist, so neither counts as growth. Only memory
  // above the highest point reached so far, earlier benchmarks included, will show.
  const double peak_before = PeakRssMiB();
  double write = 0, read = 0, deflate_s = 0, inflate_s = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    {
      // The inner scope destroys the stream and package before the clock is read, so their
      // teardown counts as write time and is over before the file is reopened.
      auto package = Factory().CreatePackage(path, "application/x-bench", true);
      auto stream = package->GetFile("mixed", false)->OpenStream(pkg::kPkgModeOut, false);
      for (size_t at = 0; at < data.size(); at += kBlock) {
        stream->write(data.data() + at, static_cast<std::streamsize>(kBlock));
      }
      stream->Close();
      package->CommitUpdate();
    }
    write += Seconds(Clock::now() - start);
    start = Clock::now();
    {
      auto package = Factory().OpenPackage(path, pkg::kPkgOpenRead);
      auto stream = package->GetFile("mixed", true)->OpenStream(pkg::kPkgModeIn, false);
      std::string block(kBlock, '\0');
      // A short read still has a gcount above 0, so the loop ends only when a read delivers
      // nothing.
      while (stream->read(block.data(), static_cast<std::streamsize>(kBlock)).gcount() > 0) {
      }
    }
    read += Seconds(Clock::now() - start);
    // Before the raw yardstick allocates its own buffers.
    if (deflate_s == 0) state.counters["peak_growth_MiB"] = PeakRssMiB() - peak_before;
    // From here on deflate_s is above 0, so later passes leave the memory counter alone; by then
    // the peak may include the yardsticks' buffers.
    deflate_s += RawDeflate(data, &compressed);
    inflate_s += RawInflate(compressed, data.size());
  }
  state.counters["write_s"] = write / state.iterations();
  state.counters["read_s"] = read / state.iterations();
  // Both sums cover the same passes, so no division by the iteration count is needed: 12 s of
  // writing against 10 s of raw deflate gives 1.2.
  state.counters["vs_raw_deflate"] = write / deflate_s;
  state.counters["vs_raw_inflate"] = read / inflate_s;
  // Doubled because each pass both writes and reads the data, 512 MiB in all.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(2 * data.size()));
}

}  // namespace

BENCHMARK(BM_OpenAndList100k)->Unit(benchmark::kMillisecond)->Iterations(5);
// UseManualTime makes the benchmark report the seconds passed to SetIterationTime; without it the
// child's start-up would be counted.
BENCHMARK(BM_PythonOpenAndList100k)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RemoveAll100kAndSave)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Write10kSmallEntries)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteRead256MiBMixed)->Unit(benchmark::kMillisecond)->Iterations(2);
