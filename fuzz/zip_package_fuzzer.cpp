// Feeds arbitrary bytes to the ZIP package reader as an archive: enumerates
// it, which turns every entry name into a package path, asks for each entry's
// metadata (time, ZipIt type and creator), reads it to its end, and copies
// every entry into a new package in memory, under whatever path it has.
//
// What it asserts: the writer refuses every path that is not usable as it
// stands, and what it took reopens with the same paths, in the same order,
// each with the bytes that were written.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/tqs/TqPath.h"
#include "tests/zeblib/MemoryStreams.h"
#include "zeblib/PackageFactories.h"
#include "zeblib/PackageUtils.h"

namespace {

using fuzzsupport::Check;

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

// The entry's bytes, as far as they read.
std::string ReadOut(zeblib::InputStream& in) {
  std::string bytes;
  char buffer[4096];
  while (uint32_t n = in.Read(buffer, sizeof buffer)) bytes.append(buffer, n);
  return bytes;
}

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
  if (!writer) return 0;
  std::vector<std::pair<vendra::tqs::TqPath, std::string>> written;
  for (const vendra::tqs::TqPath& path : collector.paths) {
    zeblib::EntryInfo info;
    if (reader->GetEntryInfo(path, &info).Failed()) continue;
    zeblib::SmartPtr<zeblib::InputStream> in = reader->OpenInputStream(path);
    if (!in) continue;
    const std::string bytes = ReadOut(*in);
    zeblib::SmartPtr<zeblib::OutputStream> out = writer->OpenOutputStream(path, true, &info);
    if (!out) continue;
    Check(zeblib::IsUsableEntryPath(path));
    if (out->Write(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size()) return 0;
    written.emplace_back(path, bytes);
  }
  if (writer->Commit().Failed()) return 0;

  auto copy = zeblib::MakeSmart<testsupport::MemoryInputStream>(output->Data());
  std::unique_ptr<zeblib::PackageReader> again(zeblib::CreateZipPackageReaderForStream(copy.Get()));
  Check(again != nullptr);
  Collector listed;
  again->Enumerate(listed);
  Check(listed.paths.size() == written.size());
  for (size_t i = 0; i < written.size(); ++i) {
    Check(listed.paths[i] == written[i].first);
    zeblib::SmartPtr<zeblib::InputStream> in = again->OpenInputStream(written[i].first);
    Check(in && ReadOut(*in) == written[i].second && !in->ReadFailed());
  }
  return 0;
}
