// Feeds arbitrary bytes to the ZIP package reader as an archive: enumerates
// it, which turns every entry name into a package path, asks for each entry's
// metadata (time, ZipIt type and creator), reads it to its end, and copies
// the entries whose paths a package may hold into a new package in memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/tqs/TqPath.h"
#include "tests/zeblib/MemoryStreams.h"
#include "zeblib/PackageFactories.h"
#include "zeblib/PackageUtils.h"

namespace {

// Enough to walk any archive the reader accepts without letting one input run long.
constexpr size_t kMaxEntries = 256;

class Collector : public zeblib::PackageReader::Enumerator {
 public:
  bool OnEntry(const vendra::tqs::TqPath& path) override {
    paths.push_back(path);
    return paths.size() < kMaxEntries;
  }
  std::vector<vendra::tqs::TqPath> paths;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto input = zeblib::MakeSmart<testsupport::MemoryInputStream>(std::string(reinterpret_cast<const char*>(data), size));
  std::unique_ptr<zeblib::PackageReader> reader(zeblib::CreateZipPackageReaderForStream(input.Get()));
  if (!reader) return 0;
  Collector collector;
  reader->Enumerate(collector);

  auto output = zeblib::MakeSmart<testsupport::MemoryOutputStream>();
  std::unique_ptr<zeblib::PackageWriter> writer(
      zeblib::CreateZipPackageWriterForStream(output.Get(), vendra::tqs::TqString()));
  char buffer[4096];
  for (const vendra::tqs::TqPath& path : collector.paths) {
    zeblib::EntryInfo info;
    if (reader->GetEntryInfo(path, &info).Failed()) continue;
    zeblib::SmartPtr<zeblib::InputStream> in = reader->OpenInputStream(path);
    if (!in) continue;
    zeblib::SmartPtr<zeblib::OutputStream> out;
    if (writer && zeblib::IsUsableEntryPath(path)) out = writer->OpenOutputStream(path, true, &info);
    while (uint32_t n = in->Read(buffer, sizeof buffer)) {
      if (out) out->Write(buffer, n);
    }
  }
  if (writer) static_cast<void>(writer->Commit());  // a damaged source may fail to copy
  return 0;
}
