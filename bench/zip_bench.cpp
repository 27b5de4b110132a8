// Throughput and memory of the ZIP engine, measured against the physical limit
// in the same process:
//   - writing a package of a ~64 MiB corpus (text-like and incompressible
//     files, a few large and many small) against raw zlib deflate of the same
//     bytes with the same settings (level -1, window -15, memory level 8);
//   - reading every entry back, through the engine (inflated whole first, or
//     directly) and through the package reader, against raw zlib inflate of
//     the same compressed data, without and with the CRC-32 of what it gives;
//   - the extra resident memory while a 512 MiB entry is written and read;
//   - looking up every entry of an archive with many entries, and updating it
//     through the clone writer, per entry: flat in the entry count.
// The ratio counters are engine time over limit time.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/ScratchDir.h"
#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqPath.h"
#include "platform/tqs/TqString.h"
#include "zeblib/PackageFactories.h"
#include "zeblib/PackageReader.h"
#include "zeblib/StreamFactories.h"
#include "zeblib/URI.h"
#include "zeblib/ZipFileReader.h"
#include "zeblib/ZipFileWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
using zeblib::SmartPtr;

struct CorpusFile {
  std::string name;
  std::string data;
};

std::string TextLike(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"job",   "bag",   "layout", "asset", "swatch", "style", "paragraph",
                                       "the",   "of",    "and",    "a",     "to",     "in",    "resource",
                                       "image", "frame", "page",   "link",  "font",   "color"};
  std::mt19937 gen(seed);
  std::string s;
  s.reserve(size + 16);
  while (s.size() < size) {
    s += kWords[gen() % 20];
    s += (gen() % 12 == 0) ? '\n' : ' ';
  }
  s.resize(size);
  return s;
}

std::string Incompressible(size_t size, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(size, '\0');
  for (size_t i = 0; i + 4 <= size; i += 4) {
    uint32_t v = gen();
    memcpy(&s[i], &v, 4);
  }
  return s;
}

const std::vector<CorpusFile>& Corpus() {
  static const std::vector<CorpusFile> corpus = [] {
    std::vector<CorpusFile> files;
    files.push_back({"large/text1.txt", TextLike(16 << 20, 1)});
    files.push_back({"large/text2.txt", TextLike(12 << 20, 2)});
    files.push_back({"large/image.bin", Incompressible(12 << 20, 3)});
    for (int i = 0; i < 1500; ++i) {  // 24 MiB of small files, two thirds text
      std::string name = "small/f" + std::to_string(i);
      files.push_back({name, i % 3 ? TextLike(16 << 10, 10 + i) : Incompressible(16 << 10, 10 + i)});
    }
    return files;
  }();
  return corpus;
}

// A private folder for the archives, removed when the program ends.
const std::filesystem::path& WorkDir() {
  static const bench::ScratchDir dir("zipbench");
  return dir.path();
}

vendra::tqs::TqFile FileOf(const std::filesystem::path& path) {
  return vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString(path.string()));
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Writes `data` through `stream` in the 1024-byte blocks the package copies use.
void WriteBlocks(zeblib::OutputStream& stream, const std::string& data) {
  for (size_t at = 0; at < data.size(); at += 1024) {
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(1024, data.size() - at));
    if (stream.Write(data.data() + at, n) != n) abort();
  }
}

std::filesystem::path WritePackage() {
  std::filesystem::path path = WorkDir() / "corpus.zip";
  SmartPtr<zeblib::IZipFileWriter> writer = zeblib::CreateZipFileWriter();
  if (writer->Start(zeblib::CreateOutputStreamForFile(FileOf(path)), "application/x-bench").Failed()) abort();
  zeblib::DosDateTime when{0x5A21, 0x6000};
  for (const CorpusFile& f : Corpus()) {
    SmartPtr<zeblib::OutputStream> s = writer->AddSubStream(f.name, true, &when, 0, nullptr, 0, nullptr, 0);
    WriteBlocks(*s, f.data);
  }
  if (writer->Finish().Failed()) abort();
  return path;
}

std::string RawDeflate(const std::string& data, std::string& out) {
  z_stream zs{};
  deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  out.resize(deflateBound(&zs, data.size()));
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

void RawInflate(const std::string& compressed, std::string& out) {
  z_stream zs{};
  inflateInit2(&zs, -MAX_WBITS);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  zs.avail_in = static_cast<uInt>(compressed.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  inflate(&zs, Z_FINISH);
  inflateEnd(&zs);
}

uint64_t CorpusBytes() {
  uint64_t total = 0;
  for (const CorpusFile& f : Corpus()) total += f.data.size();
  return total;
}

void BM_WritePackage(benchmark::State& state) {
  double engine = 0, limit = 0;
  std::string scratch;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    WritePackage();
    double t = Seconds(start);
    engine += t;
    state.SetIterationTime(t);
    start = Clock::now();
    for (const CorpusFile& f : Corpus()) benchmark::DoNotOptimize(RawDeflate(f.data, scratch));
    limit += Seconds(start);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * CorpusBytes()));
  state.counters["ratio_to_raw_deflate"] = engine / limit;
  state.counters["raw_deflate_MBps"] = state.iterations() * CorpusBytes() / limit / 1e6;
}
BENCHMARK(BM_WritePackage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Reads every entry of the corpus archive in reads of `block` bytes with
// `read_all`, timed in turn with raw inflate of the same entries.
template <class ReadAll>
void TimeReadsAgainstInflate(benchmark::State& state, uint32_t block, ReadAll read_all) {
  std::filesystem::path path = WritePackage();
  std::vector<std::string> compressed;
  std::string scratch;
  for (const CorpusFile& f : Corpus()) compressed.push_back(RawDeflate(f.data, scratch));
  double engine = 0, limit = 0, checksum = 0;
  std::vector<char> buffer(block);
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    read_all(path, buffer);
    double t = Seconds(start);
    engine += t;
    state.SetIterationTime(t);
    start = Clock::now();
    for (size_t i = 0; i < compressed.size(); ++i) {
      scratch.resize(Corpus()[i].data.size());
      RawInflate(compressed[i], scratch);
      benchmark::DoNotOptimize(scratch.data());
    }
    limit += Seconds(start);
    start = Clock::now();
    for (const CorpusFile& f : Corpus()) {
      benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef*>(f.data.data()), static_cast<uInt>(f.data.size())));
    }
    checksum += Seconds(start);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * CorpusBytes()));
  state.counters["ratio_to_raw_inflate"] = engine / limit;
  // Against raw inflate and the CRC-32 that any reader that checks its data
  // must compute as well.
  state.counters["ratio_to_raw_inflate_crc"] = engine / (limit + checksum);
  state.counters["raw_inflate_MBps"] = state.iterations() * CorpusBytes() / limit / 1e6;
}

void DrainExpecting(zeblib::InputStream& s, std::vector<char>& buffer, size_t size) {
  uint64_t n = 0;
  while (uint32_t got = s.Read(buffer.data(), static_cast<uint32_t>(buffer.size()))) n += got;
  if (n != size || s.ReadFailed()) abort();
}

// state.range(0): 0 reads through the temporary file, 1 inflates directly;
// state.range(1): the size of each Read.
void BM_ReadPackage(benchmark::State& state) {
  const bool direct = state.range(0) == 1;
  TimeReadsAgainstInflate(state, static_cast<uint32_t>(state.range(1)),
                          [direct](const std::filesystem::path& path, std::vector<char>& buffer) {
                            SmartPtr<zeblib::IZipFileReader> reader = zeblib::CreateZipFileReader();
                            if (reader->Open(zeblib::CreateInputStreamForFile(FileOf(path))).Failed()) abort();
                            for (const CorpusFile& f : Corpus()) {
                              SmartPtr<zeblib::InputStream> s = reader->OpenEntryStream(f.name, direct);
                              DrainExpecting(*s, buffer, f.data.size());
                            }
                          });
}
BENCHMARK(BM_ReadPackage)
    ->ArgNames({"direct", "block"})
    ->ArgsProduct({{0, 1}, {1024, 65536}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// As the package form reads a ZIP file (CreatePackageReader, which the
// plug-in's package access uses): through the package reader;
// state.range(0) is the size of each Read.
void BM_ReadThroughPackageReader(benchmark::State& state) {
  TimeReadsAgainstInflate(state, static_cast<uint32_t>(state.range(0)),
                          [](const std::filesystem::path& path, std::vector<char>& buffer) {
                            zeblib::URI uri;
                            if (!zeblib::URI::FromFile(FileOf(path), uri)) abort();
                            std::unique_ptr<zeblib::PackageReader> reader(zeblib::CreatePackageReader(uri));
                            if (!reader) abort();
                            for (const CorpusFile& f : Corpus()) {
                              SmartPtr<zeblib::InputStream> s = reader->OpenInputStream(
                                  vendra::tqs::TqPath(vendra::tqs::UTF8ToTqString(f.name), vendra::tqs::kTqPathSlash));
                              if (!s) abort();
                              DrainExpecting(*s, buffer, f.data.size());
                            }
                          });
}
BENCHMARK(BM_ReadThroughPackageReader)
    ->ArgName("block")
    ->Arg(1024)
    ->Arg(65536)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

double ResidentMiB() {
  long pages = 0, resident = 0;
  FILE* f = fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  fclose(f);
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// A 512 MiB entry goes through the writer and back through the reader from a
// 1 MiB pattern, so that only the engine's own memory can grow.
void BM_LargeEntryMemory(benchmark::State& state) {
  const std::string pattern = TextLike(1 << 20, 99) + Incompressible(1 << 18, 98);
  const uint64_t total = 512ull << 20;
  std::filesystem::path path = WorkDir() / "large.zip";
  for (auto _ : state) {
    double base = ResidentMiB(), peak_write = base, peak_read = base;
    SmartPtr<zeblib::IZipFileWriter> writer = zeblib::CreateZipFileWriter();
    if (writer->Start(zeblib::CreateOutputStreamForFile(FileOf(path)), "").Failed()) abort();
    {
      SmartPtr<zeblib::OutputStream> s = writer->AddSubStream("large.bin", true, nullptr, 0, nullptr, 0, nullptr, 0);
      for (uint64_t done = 0; done < total; done += pattern.size()) {
        WriteBlocks(*s, pattern.substr(0, std::min<uint64_t>(pattern.size(), total - done)));
        peak_write = std::max(peak_write, ResidentMiB());
      }
    }
    if (writer->Finish().Failed()) abort();
    SmartPtr<zeblib::IZipFileReader> reader = zeblib::CreateZipFileReader();
    if (reader->Open(zeblib::CreateInputStreamForFile(FileOf(path))).Failed()) abort();
    SmartPtr<zeblib::InputStream> s = reader->OpenEntryStream("large.bin", false);
    peak_read = std::max(peak_read, ResidentMiB());
    std::vector<char> buffer(1 << 16);
    uint64_t n = 0;
    for (uint32_t got; (got = s->Read(buffer.data(), 1 << 16)) > 0; n += got) {
      if ((n & ((16 << 20) - 1)) == 0) peak_read = std::max(peak_read, ResidentMiB());
    }
    if (n != total) abort();
    state.counters["extra_rss_write_MiB"] = peak_write - base;
    state.counters["extra_rss_read_MiB"] = peak_read - base;
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_LargeEntryMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// state.range(0) one-byte entries, as many as the format allows at most.
std::filesystem::path WriteManyEntries(int count) {
  std::filesystem::path path = WorkDir() / ("many-" + std::to_string(count) + ".zip");
  SmartPtr<zeblib::IZipFileWriter> writer = zeblib::CreateZipFileWriter();
  if (writer->Start(zeblib::CreateOutputStreamForFile(FileOf(path)), "").Failed()) abort();
  for (int i = 0; i < count; ++i) {
    SmartPtr<zeblib::OutputStream> s =
        writer->AddSubStream("dir/file" + std::to_string(i), false, nullptr, 0, nullptr, 0, nullptr, 0);
    if (s->Write("x", 1) != 1) abort();
  }
  if (writer->Finish().Failed()) abort();
  return path;
}

void BM_ManyEntries(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::filesystem::path path = WriteManyEntries(count);
  std::filesystem::path updated = WorkDir() / "many-updated.zip";
  double lookup = 0, update = 0;
  for (auto _ : state) {
    SmartPtr<zeblib::IZipFileReader> reader = zeblib::CreateZipFileReader();
    if (reader->Open(zeblib::CreateInputStreamForFile(FileOf(path))).Failed()) abort();
    Clock::time_point start = Clock::now();
    zeblib::ZipEntryInfo info;
    std::string name;
    for (uint32_t i = 0; i < reader->GetEntryCount(); ++i) {
      if (reader->GetEntry(i, name, nullptr).Failed()) abort();
      if (!reader->GetEntryInfo(name, info)) abort();
    }
    lookup += Seconds(start);
    start = Clock::now();
    SmartPtr<zeblib::IZipFileWriter> clone = reader->CreateCloneWriter();
    if (clone->Start(zeblib::CreateOutputStreamForFile(FileOf(updated)), "").Failed()) abort();
    if (clone->Finish().Failed()) abort();
    update += Seconds(start);
  }
  const double entries = static_cast<double>(state.iterations()) * count;
  state.counters["lookup_us_per_entry"] = lookup / entries * 1e6;
  state.counters["update_us_per_entry"] = update / entries * 1e6;
  std::filesystem::remove(path);
  std::filesystem::remove(updated);
}
BENCHMARK(BM_ManyEntries)->Arg(1000)->Arg(60000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
