// Test helpers for the ZIP records: a property store, a file whose seek
// capability is switched off, and whole archives assembled from the
// library's own records so outside tools can judge them.
#ifndef TESTS_PKG_ZIPTESTSUPPORT_H_
#define TESTS_PKG_ZIPTESTSUPPORT_H_

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pkg/BasePkgFileSystem.h"
#include "pkg/PackageException.h"
#include "pkg/PkgPropertyId.h"
#include "pkg/zip/ZpCentralDir.h"
#include "tests/support/RawDeflate.h"

namespace pkgtest {

// Zip-level properties kept in a map, refusing what a package would refuse.
class MapProperties : public pkg::IPkgZipProperties {
 public:
  std::string GetZipProperty(const std::string& path, uint32_t key, bool* dirty) override;
  void SetZipProperty(const std::string& path, uint32_t key, const std::string& text,
                      bool loading) override;
  // The value and whether it was set as loaded; empty text when absent.
  std::string Get(const std::string& path, uint32_t key) const;
  bool Loaded(const std::string& path, uint32_t key) const;

 private:
  struct Value {
    std::string text;
    bool loaded;
  };
  std::map<std::string, std::map<uint32_t, Value>> store_;
};

// Forwards to another file but reports no seek capability.
class NoSeekFile : public pkg::IPkgFSFile {
 public:
  explicit NoSeekFile(std::shared_ptr<pkg::IPkgFSFile> inner) : inner_(std::move(inner)) {}
  uint32_t GetOpenMode() const override { return inner_->GetOpenMode(); }
  void Close() override { inner_->Close(); }
  uint32_t Read(void* b, int32_t n) override { return inner_->Read(b, n); }
  void Write(const void* b, int32_t n) override { inner_->Write(b, n); }
  void Seek(int64_t o, int w) override { inner_->Seek(o, w); }
  int64_t Tell() override { return inner_->Tell(); }
  void Flush() override { inner_->Flush(); }
  void Truncate(int64_t n) override { inner_->Truncate(n); }
  uint32_t GetCapabilities() const override { return pkg::kPkgCapAll & ~pkg::kPkgCapSeek; }
  pkg::IPkgFileSystem* GetFileSystem() const override { return inner_->GetFileSystem(); }
  std::shared_ptr<pkg::IPkgFSFileName> GetFileName() const override { return inner_->GetFileName(); }

 private:
  std::shared_ptr<pkg::IPkgFSFile> inner_;
};

struct ArchiveEntry {
  std::string name;
  std::string data;
  bool deflate = false;
  std::string type_creator;        // property 2, when not empty
  uint32_t dos_stamp = 0x58B16DB3;  // 2024-05-17 13:45:38
  bool descriptor = false;          // flag bit 3 and a data descriptor after the data
  uint64_t gap_before = 0;          // bytes of sparse hole before the local header
  uint64_t hole_size = 0;           // stored zeros left as a sparse hole (data is ignored)
};

struct ArchiveResult {
  std::vector<uint64_t> local_offsets;
  uint64_t central_offset = 0;
  uint64_t end_offset = 0;  // of the end record
};

// Writes the entries, the central directory and the end records with the
// library's records.
ArchiveResult WriteArchive(const std::filesystem::path& path, const std::vector<ArchiveEntry>& entries,
                           const std::string& comment = "");

// A library file on path (mode 1 read, 3 read and write).
std::shared_ptr<pkg::IPkgFSFile> OpenForRecords(const std::filesystem::path& path,
                                                uint32_t mode = pkg::kPkgOpenRead);

// Reads the end records and the entries, and checks their layout, as a
// package does at open; without check_layout only the records are read.
struct ReadBack {
  std::unique_ptr<pkg::zip::ZpCentralDir> dir;
  MapProperties props;
};
// A zip-level property of a name as a package gives it: the property store's,
// else the date or time of the name's first record.
std::string RecordProperty(const ReadBack& back, const std::string& name, uint32_t key);
std::unique_ptr<ReadBack> ReadArchive(pkg::IPkgFSFile& file, bool check_layout = true);
std::unique_ptr<ReadBack> ReadArchive(const std::filesystem::path& path, bool check_layout = true);

using testsupport::RawDeflate;
uint32_t Crc32(const std::string& data);
// The CRC-32 of that many zero bytes.
uint32_t ZeroCrc32(uint64_t size);

// Bytes of a file and patching in place.
std::string FileBytes(const std::filesystem::path& path, uint64_t offset, size_t size);
void PatchFile(const std::filesystem::path& path, uint64_t offset, const std::string& bytes);
std::string Le16(uint16_t v);
std::string Le32(uint32_t v);
std::string Le64(uint64_t v);

// Runs f and returns the code it raised, or -100 when it raised nothing.
template <class F>
int32_t RecordCodeOf(F&& f) {
  try {
    f();
  } catch (const pkg::PackageException& e) {
    return e.GetErrorCode();
  }
  return -100;
}

// True when the tool is on the PATH.
bool HaveTool(const std::string& tool);
std::string Quote(const std::filesystem::path& path);

}  // namespace pkgtest

#endif  // TESTS_PKG_ZIPTESTSUPPORT_H_
