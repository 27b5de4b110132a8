// What the job-bag benchmarks and the peer driver share: a scratch folder
// removed when the program ends, the corpora (many small files; a job bag of
// large and small files in nested folders) written as job-bag folders, and
// peers run as child processes with their wall time, resident peak and I/O
// call counts.
//
// Header only, so that each benchmark stays one file pair with its .cmake.
#ifndef BENCH_BENCHSUPPORT_H_
#define BENCH_BENCHSUPPORT_H_

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/ScratchDir.h"

namespace bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct CorpusFile {
  std::string name;  // relative, "/" separated
  std::string data;
};

inline std::string TextLike(size_t size, uint32_t seed) {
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

inline std::string Incompressible(size_t size, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(size, '\0');
  for (size_t i = 0; i + 4 <= size; i += 4) {
    uint32_t v = gen();
    memcpy(&s[i], &v, 4);
  }
  return s;
}

// `count` text-like files of 100 bytes to 2 KB, a thousand to a folder.
inline std::vector<CorpusFile> SmallFiles(int count) {
  std::vector<CorpusFile> files;
  files.reserve(count);
  std::mt19937 gen(7);
  for (int i = 0; i < count; ++i) {
    files.push_back({"assets/d" + std::to_string(i / 1000) + "/f" + std::to_string(i) + ".txt",
                     TextLike(100 + gen() % 1900, i)});
  }
  return files;
}

// 2,018 files: 100 MiB text-like and 50 MiB random in 18 large files, and
// 2,000 files of 1 to 20 KB in folders nested up to three deep.
inline std::vector<CorpusFile> JobBagFiles() {
  std::vector<CorpusFile> files;
  for (int i = 0; i < 10; ++i) files.push_back({"text/t" + std::to_string(i) + ".txt", TextLike(10 << 20, i)});
  for (int i = 0; i < 8; ++i) {
    files.push_back({"images/i" + std::to_string(i) + ".bin", Incompressible(50 << 17, 100 + i)});
  }
  std::mt19937 gen(11);
  for (int i = 0; i < 2000; ++i) {
    std::string folder = "links/s" + std::to_string(i % 10);
    if (i % 3 > 0) folder += "/m" + std::to_string(i % 7);
    if (i % 3 > 1) folder += "/n" + std::to_string(i % 5);
    size_t size = 1000 + gen() % 19000;
    files.push_back({folder + "/f" + std::to_string(i) + (i % 4 ? ".txt" : ".bin"),
                     i % 4 ? TextLike(size, 1000 + i) : Incompressible(size, 1000 + i)});
  }
  return files;
}

inline uint64_t TotalBytes(const std::vector<CorpusFile>& files) {
  uint64_t total = 0;
  for (const CorpusFile& f : files) total += f.data.size();
  return total;
}

inline void WriteFile(const fs::path& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out.flush()) abort();
}

// "%" escapes for an asset text in the manifest: everything but unreserved
// characters.
inline std::string PercentEncoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// A manifest that lists each of `files` as an asset. It is written here
// directly: adding 100,000 assets one by one through the library would
// itself take long.
inline std::string ManifestText(const std::vector<CorpusFile>& files) {
  std::string manifest =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<?vfd JobBagVersion=\"1.0\" Creator=\"Folvane 7.0\"?>\n"
      "<JobBag xmlns=\"http://jobbags.example.invalid/ns/manifest/1.0\">\n";
  for (size_t i = 0; i < files.size(); ++i) {
    manifest += "\t<Entry id=\"a" + std::to_string(i) + "\" asset=\"" + PercentEncoded(files[i].name) + "\"/>\n";
  }
  manifest += "</JobBag>\n";
  return manifest;
}

// The files below `folder`, and the manifest there.
inline void WriteJobBagFolder(const fs::path& folder, const std::vector<CorpusFile>& files) {
  std::set<fs::path> made;
  for (const CorpusFile& f : files) {
    fs::path path = folder / f.name;
    if (made.insert(path.parent_path()).second) fs::create_directories(path.parent_path());
    WriteFile(path, f.data);
  }
  WriteFile(folder / "Manifest.fvjb", ManifestText(files));
}

// A private folder below TMPDIR, removed when the program ends. TMPDIR
// points into it, and XDG_DATA_HOME too, so that the library's temporary
// files and its cache of open job bags stay inside.
inline const fs::path& WorkDir() {
  struct Work {
    ScratchDir dir{"zebbench"};
    Work() {
      fs::create_directories(dir.path() / "data");
      setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
    }
  };
  static const Work work;
  return work.dir.path();
}

// Read and write calls so far, the reaped children's included.
struct IoCalls {
  uint64_t reads = 0;
  uint64_t writes = 0;
  uint64_t Total() const { return reads + writes; }
};

inline IoCalls CurrentIoCalls() {
  IoCalls calls;
  FILE* f = fopen("/proc/self/io", "r");
  if (!f) return calls;
  char line[128];
  while (fgets(line, sizeof line, f)) {
    unsigned long long v = 0;
    if (sscanf(line, "syscr: %llu", &v) == 1) calls.reads = v;
    if (sscanf(line, "syscw: %llu", &v) == 1) calls.writes = v;
  }
  fclose(f);
  return calls;
}

inline IoCalls operator-(const IoCalls& a, const IoCalls& b) { return {a.reads - b.reads, a.writes - b.writes}; }

inline double SystemSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

struct ChildRun {
  bool ok = false;
  double seconds = 0;
  double system_seconds = 0;
  double peak_mib = 0;
  IoCalls calls;
};

// Runs `argv` in `cwd` (when not empty) with its output thrown away.
inline ChildRun RunChild(const std::vector<std::string>& argv, const fs::path& cwd = {}) {
  ChildRun run;
  IoCalls before = CurrentIoCalls();
  Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    if (!freopen("/dev/null", "w", stdout)) _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = Seconds(start);
  run.calls = CurrentIoCalls() - before;
  run.system_seconds = usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  run.peak_mib = usage.ru_maxrss / 1024.0;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

inline bool HaveProgram(const std::string& name) {
  return RunChild({"sh", "-c", "command -v " + name + " >/dev/null"}).ok;
}

// Raw deflate of `data` as the package writers set zlib up.
inline std::string RawDeflate(const std::string& data, int memLevel) {
  z_stream zs{};
  deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, memLevel, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&zs, data.size()), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// The physical limit of an explode: every file inflated from memory and
// written into `dest` with one write, its folders made as needed, and the
// CRC computed as any careful extractor does.
inline void RawInflateAndWrite(const std::vector<CorpusFile>& files, const std::vector<std::string>& compressed,
                               const fs::path& dest) {
  std::set<fs::path> made;
  std::string out;
  for (size_t i = 0; i < files.size(); ++i) {
    out.resize(files[i].data.size());
    z_stream zs{};
    inflateInit2(&zs, -MAX_WBITS);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed[i].data()));
    zs.avail_in = static_cast<uInt>(compressed[i].size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    volatile uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()));
    static_cast<void>(crc);
    fs::path path = dest / files[i].name;
    if (made.insert(path.parent_path()).second) fs::create_directories(path.parent_path());
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || fwrite(out.data(), 1, out.size(), f) != out.size() || fclose(f) != 0) abort();
  }
}

}  // namespace bench

#endif  // BENCH_BENCHSUPPORT_H_
