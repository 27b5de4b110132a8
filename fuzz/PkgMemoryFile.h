// A package library file held in memory, for the fuzz targets that feed
// bytes to the package library: it reads, writes, seeks (within 1 TiB, as a
// real file would refuse past its limits) and truncates, and names no file.
#ifndef FUZZ_PKGMEMORYFILE_H_
#define FUZZ_PKGMEMORYFILE_H_

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "pkg/BasePkgFileSystem.h"
#include "pkg/IPkgFileSystem.h"
#include "pkg/PackageException.h"
#include "pkg/PkgOpenMode.h"

namespace fuzzsupport {

class PkgMemoryFile : public pkg::IPkgFSFile {
 public:
  explicit PkgMemoryFile(std::string bytes, uint32_t mode = pkg::kPkgOpenReadWrite)
      : bytes_(std::move(bytes)), mode_(mode) {}

  uint32_t GetOpenMode() const override { return mode_; }
  void Close() override {}
  uint32_t Read(void* buffer, int32_t count) override {
    if (count <= 0 || pos_ >= bytes_.size()) return 0;
    const size_t n = std::min(static_cast<size_t>(count), bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<uint32_t>(n);
  }
  void Write(const void* buffer, int32_t count) override {
    if ((mode_ & pkg::kPkgModeOut) == 0) pkg::ThrowPackageError(pkg::kErrWritingFile);
    if (count <= 0) return;
    if (bytes_.size() < pos_ + static_cast<size_t>(count)) bytes_.resize(pos_ + static_cast<size_t>(count));
    std::memcpy(bytes_.data() + pos_, buffer, static_cast<size_t>(count));
    pos_ += static_cast<size_t>(count);
  }
  void Seek(int64_t offset, int origin) override {
    const int64_t base = origin == pkg::kPkgSeekBegin     ? 0
                         : origin == pkg::kPkgSeekCurrent ? static_cast<int64_t>(pos_)
                                                          : static_cast<int64_t>(bytes_.size());
    if (offset > INT64_MAX - base || base + offset < 0 || base + offset > kLimit) {
      pkg::ThrowRuntimeError(EINVAL);
    }
    pos_ = static_cast<size_t>(base + offset);
  }
  int64_t Tell() override { return static_cast<int64_t>(pos_); }
  void Flush() override {}
  void Truncate(int64_t length) override {
    if (length < 0 || length > kLimit) pkg::ThrowRuntimeError(EINVAL);
    bytes_.resize(static_cast<size_t>(length));
  }
  uint32_t GetCapabilities() const override { return pkg::kPkgCapAll; }
  // Temporary files of the package come from the library's own file system.
  pkg::IPkgFileSystem* GetFileSystem() const override { return pkg::BasePkgFileSystem::GetInstance(); }
  std::shared_ptr<pkg::IPkgFSFileName> GetFileName() const override { return nullptr; }

  const std::string& bytes() const { return bytes_; }

 private:
  static constexpr int64_t kLimit = int64_t{1} << 40;

  std::string bytes_;
  uint32_t mode_;
  size_t pos_ = 0;
};

}  // namespace fuzzsupport

#endif  // FUZZ_PKGMEMORYFILE_H_
