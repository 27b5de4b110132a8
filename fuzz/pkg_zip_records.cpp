// Reads the end records, the ZIP64 records, the central directory and every
// local header from arbitrary bytes, checking the layout as a package does,
// then writes the directory back and reads it again: the library must fail
// only through PackageException, and what it writes it must read back with
// the same names, sizes, CRC-32s and offsets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/PkgMemoryFile.h"
#include "pkg/PackageException.h"
#include "pkg/PkgPropertyId.h"
#include "pkg/zip/ZpCentralDir.h"
#include "pkg/zip/ZpLocalFileEntry.h"

namespace {

using fuzzsupport::Check;
using fuzzsupport::PkgMemoryFile;

class Props : public pkg::IPkgZipProperties {
 public:
  std::string GetZipProperty(const std::string& path, uint32_t key, bool*) override {
    Check(path, key);
    auto it = store_.find({path, key});
    return it == store_.end() ? "" : it->second;
  }
  void SetZipProperty(const std::string& path, uint32_t key, const std::string& text, bool) override {
    Check(path, key);
    store_[{path, key}] = text;
  }

 private:
  static void Check(const std::string& path, uint32_t key) {
    if (key != pkg::PkgPropZipComment && path == pkg::kPkgRootPath) {
      pkg::ThrowPackageError(pkg::kErrBadArgument);
    }
  }
  std::map<std::pair<std::string, uint32_t>, std::string> store_;
};

// The directory written back has no entry data behind it, so only the
// first read checks the layout.
std::unique_ptr<pkg::zip::ZpCentralDir> ReadAll(PkgMemoryFile& file, Props& props, bool check_layout) {
  auto dir = std::make_unique<pkg::zip::ZpCentralDir>(true);
  dir->ReadEndRecord(file, props);
  dir->ReadZip64EndRecord(file);
  dir->ReadEntries(file, props);
  if (check_layout) dir->CheckLayout(file);
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PkgMemoryFile file(std::string(reinterpret_cast<const char*>(data), size));
  Props props;
  std::unique_ptr<pkg::zip::ZpCentralDir> dir;
  try {
    dir = ReadAll(file, props, true);
    for (const auto& rec : dir->GetEntries()) {
      try {
        pkg::zip::ZpLoadLocalHeader(file, *rec);
      } catch (const pkg::PackageException&) {
      }
    }
  } catch (const pkg::PackageException&) {
    return 0;
  }

  PkgMemoryFile out("");
  try {
    dir->WriteEntries(out, props);
    dir->WriteEndRecord(out, props);
  } catch (const pkg::PackageException&) {
    return 0;  // a directory that cannot be written again is refused, not corrupted
  }
  Props again;
  auto reread = ReadAll(out, again, false);  // must not throw
  Check(reread->GetEntryCount() == dir->GetEntryCount());
  for (size_t i = 0; i < dir->GetEntries().size(); ++i) {
    const pkg::zip::ZpCentralDirEntry& was = *dir->GetEntries()[i];
    const pkg::zip::ZpCentralDirEntry& is = *reread->GetEntries()[i];
    Check(is.GetName() == was.GetName());
    Check(is.GetUncompressedSize() == was.GetUncompressedSize());
    Check(is.GetCompressedSize() == was.GetCompressedSize());
    Check(is.GetLocalHeaderOffset() == was.GetLocalHeaderOffset());
    Check(is.Header().crc32 == was.Header().crc32);
  }
  return 0;
}
