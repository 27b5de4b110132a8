// Feeds arbitrary bytes to the UCF form of a package as a package file: opens
// it, enumerates it, and for every entry reads its times and codes and its
// data, seeking about in it. Every name handed on must be usable as a path
// below a folder: one that is not would let an explode write outside it.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/tqs/TqFile.h"
#include "zeblib/PackageReader.h"
#include "zeblib/UcfPackage.h"

namespace {

class Collector : public zeblib::PackageReader::Enumerator {
 public:
  bool OnEntry(const vendra::tqs::TqPath& path) override {
    if (!zeblib::IsUsableEntryPath(path)) abort();
    if (paths.size() < 64) paths.push_back(path);
    return true;
  }
  std::vector<vendra::tqs::TqPath> paths;
};

// One scratch file per process, rewritten for every input.
const std::string& ScratchFile() {
  static const std::string path = [] {
    const char* tmp = getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/ucf-fuzz-XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) abort();
    close(fd);
    return name;
  }();
  static const int removed = atexit([] { unlink(path.c_str()); });
  (void)removed;
  return path;
}

void Drain(zeblib::InputStream& in) {
  char buffer[4096];
  for (size_t total = 0; total < (1u << 20);) {
    const uint32_t n = in.Read(buffer, sizeof buffer);
    if (n == 0) break;
    total += n;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ScratchFile();
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  fwrite(data, 1, size, file);
  fclose(file);

  zeblib::URI uri;
  if (!zeblib::URI::FromFile(vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString(path)), uri)) return 0;
  zeblib::UcfPackageReader reader;
  if (reader.Open(uri).Failed()) return 0;
  Collector entries;
  try {
    reader.Enumerate(entries);
  } catch (const std::exception&) {
    // Enumerate hands the package library's failures on; what was listed stands.
  }
  for (const vendra::tqs::TqPath& entry : entries.paths) {
    zeblib::EntryInfo info;
    static_cast<void>(reader.GetEntryInfo(entry, &info));  // damaged properties may fail
    zeblib::SmartPtr<zeblib::InputStream> in = reader.OpenInputStream(entry);
    if (!in) continue;
    Drain(*in);
    in->Seek(-3, zeblib::kSeekEnd);
    in->Tell();
    Drain(*in);
    in->Rewind();
    Drain(*in);
  }
  return 0;
}
