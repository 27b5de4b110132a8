// Reads the end records, the ZIP64 records, the central directory and every
// local header from arbitrary bytes, then writes the directory back and
// reads it again: the library must fail only through PackageException, and
// what it writes it must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "pkg/PackageException.h"
#include "pkg/PkgPropertyId.h"
#include "pkg/zip/ZpCentralDir.h"
#include "pkg/zip/ZpLocalFileEntry.h"

namespace {

class MemoryFile : public pkg::IPkgFSFile {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
  uint32_t GetOpenMode() const override { return pkg::kPkgOpenReadWrite; }
  void Close() override {}
  uint32_t Read(void* buffer, int32_t count) override {
    if (count <= 0 || pos_ >= bytes_.size()) return 0;
    size_t n = std::min(static_cast<size_t>(count), bytes_.size() - pos_);
    memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<uint32_t>(n);
  }
  void Write(const void* buffer, int32_t count) override {
    if (count <= 0) return;
    if (bytes_.size() < pos_ + static_cast<size_t>(count)) bytes_.resize(pos_ + static_cast<size_t>(count));
    memcpy(bytes_.data() + pos_, buffer, static_cast<size_t>(count));
    pos_ += static_cast<size_t>(count);
  }
  void Seek(int64_t offset, int origin) override {
    int64_t base = origin == pkg::kPkgSeekBegin ? 0
                   : origin == pkg::kPkgSeekCurrent ? static_cast<int64_t>(pos_)
                                                    : static_cast<int64_t>(bytes_.size());
    // A seek the stdio layer would refuse.
    if (offset > INT64_MAX - base || base + offset < 0 || base + offset > (int64_t{1} << 40)) {
      pkg::ThrowRuntimeError(EINVAL);
    }
    pos_ = static_cast<size_t>(base + offset);
  }
  int64_t Tell() override { return static_cast<int64_t>(pos_); }
  void Flush() override {}
  void Truncate(int64_t length) override { bytes_.resize(static_cast<size_t>(length)); }
  uint32_t GetCapabilities() const override { return pkg::kPkgCapAll; }
  pkg::IPkgFileSystem* GetFileSystem() const override { return nullptr; }
  std::shared_ptr<pkg::IPkgFSFileName> GetFileName() const override { return nullptr; }

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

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

std::unique_ptr<pkg::zip::ZpCentralDir> ReadAll(MemoryFile& file, Props& props) {
  auto dir = std::make_unique<pkg::zip::ZpCentralDir>(true);
  dir->ReadEndRecord(file, props);
  dir->ReadZip64EndRecord(file);
  dir->ReadEntries(file, props);
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile file(std::string(reinterpret_cast<const char*>(data), size));
  Props props;
  std::unique_ptr<pkg::zip::ZpCentralDir> dir;
  try {
    dir = ReadAll(file, props);
    for (const auto& rec : dir->GetEntries()) {
      try {
        pkg::zip::ZpLoadLocalHeader(file, *rec);
      } catch (const pkg::PackageException&) {
      }
    }
  } catch (const pkg::PackageException&) {
    return 0;
  }

  MemoryFile out("");
  try {
    dir->WriteEntries(out, props);
    dir->WriteEndRecord(out, props);
  } catch (const pkg::PackageException&) {
    return 0;  // a directory that cannot be written again is refused, not corrupted
  }
  Props again;
  auto reread = ReadAll(out, again);  // must not throw
  if (reread->GetEntryCount() != dir->GetEntryCount()) abort();
  for (size_t i = 0; i < dir->GetEntries().size(); ++i) {
    if (reread->GetEntries()[i]->GetName() != dir->GetEntries()[i]->GetName()) abort();
  }
  return 0;
}
