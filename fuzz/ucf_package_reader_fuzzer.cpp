// Feeds arbitrary bytes to the UCF form of a package as a package file: opens
// it, enumerates it, and for every entry reads its times and codes and its
// data, seeking about in it; then explodes it as a job-bag package into a
// folder deep inside the process's scratch folder.
//
// What it asserts: every name handed on is usable as a path below a folder;
// an entry read to its end without failure has the size and CRC-32 of its
// record, and the last bytes after a seek from the end are its end; and the
// explode writes nothing outside its destination.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "pkg/IPackage.h"
#include "pkg/PackageException.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "platform/tqs/TqFile.h"
#include "zeblib/ExplodePackage.h"
#include "zeblib/JobBagPackageImpl.h"
#include "zeblib/PackageReader.h"
#include "zeblib/UcfPackage.h"

namespace {

namespace fs = std::filesystem;
using fuzzsupport::Check;

constexpr size_t kMaxEntries = 64;
constexpr size_t kMaxRead = 1 << 20;

class Collector : public zeblib::PackageReader::Enumerator {
 public:
  bool OnEntry(const vendra::tqs::TqPath& path) override {
    Check(zeblib::IsUsableEntryPath(path));
    if (paths.size() < kMaxEntries) paths.push_back(path);
    return true;
  }
  std::vector<vendra::tqs::TqPath> paths;
};

// Up to kMaxRead bytes; false when the stream failed or the entry is longer.
bool ReadOut(zeblib::InputStream& in, std::string& out) {
  char buffer[4096];
  while (out.size() < kMaxRead) {
    const uint32_t n = in.Read(buffer, sizeof buffer);
    if (n == 0) break;
    out.append(buffer, n);
  }
  return !in.ReadFailed() && out.size() < kMaxRead;
}

void CheckEntry(zeblib::UcfPackageReader& reader, pkg::IPackage& records, const vendra::tqs::TqPath& entry) {
  zeblib::EntryInfo info;
  static_cast<void>(reader.GetEntryInfo(entry, &info));  // damaged properties may fail
  zeblib::SmartPtr<zeblib::InputStream> in = reader.OpenInputStream(entry);
  if (!in) return;
  std::string whole;
  if (!ReadOut(*in, whole)) return;
  auto file = records.GetFile(zeblib::PathToPackagePath(entry), true);
  Check(whole.size() == file->GetSize());
  Check(fuzzsupport::Crc32(whole) == file->GetCrc32());
  if (whole.size() >= 3 && in->Seek(-3, zeblib::kSeekEnd)) {
    std::string tail;
    Check(ReadOut(*in, tail) && tail == whole.substr(whole.size() - 3));
  }
  if (in->Rewind()) {
    std::string again;
    if (ReadOut(*in, again)) Check(again == whole);
  }
}

// Everything below `root` but `allowed` and what lies inside `inside`.
void CheckNothingOutside(const fs::path& root, const fs::path& allowed, const fs::path& inside) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& path = it->path();
    if (path == allowed) continue;
    const fs::path relative = path.lexically_relative(inside);
    const bool below = !relative.empty() && *relative.begin() != "..";
    // The folders that lead down to the destination are the fuzz target's own.
    const bool above = !inside.lexically_relative(path).empty() && *inside.lexically_relative(path).begin() != "..";
    Check(below || above);
    if (below) Check(!it->is_symlink());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& scratch = fuzzsupport::ScratchFolder();
  const fs::path input = scratch / "input.ucf";
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) return 0;
  }
  zeblib::URI uri;
  if (!zeblib::URI::FromFile(vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString(input.string())), uri)) return 0;
  zeblib::UcfPackageReader reader;
  if (reader.Open(uri).Failed()) return 0;
  Collector entries;
  reader.Enumerate(entries);
  std::shared_ptr<pkg::IPackage> records;
  try {
    records = pkg::zip::ZipPackageFactory::GetInstance()->OpenPackage(input.string(), pkg::kPkgOpenRead);
  } catch (const pkg::PackageException&) {
    Check(false);  // the reader opened it
  }
  for (const vendra::tqs::TqPath& entry : entries.paths) CheckEntry(reader, *records, entry);

  const fs::path dest = scratch / "a" / "b" / "c" / "dest";
  zeblib::SmartPtr<zeblib::JobBagPackageImpl> package =
      zeblib::OpenJobBagPackage(uri, zeblib::GetDefaultManifestPath());
  if (package) {
    static_cast<void>(zeblib::ExplodePackage(package.Get(),
                                             vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString(dest.string())),
                                             nullptr, nullptr));  // a damaged entry may stop it
    package.Reset();
    CheckNothingOutside(scratch, input, dest);
  }
  std::error_code ignored;
  fs::remove_all(scratch / "a", ignored);
  return 0;
}
