// Feeds arbitrary bytes to the package reader as a package file: opens it,
// walks every entry, reads each file (inflating it, and again raw), seeks
// in it, and reads its properties, "META-INF/pkgproperties.xml" included.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "pkg/BasePkgFileSystem.h"
#include "pkg/IPackage.h"
#include "pkg/IPkgStream.h"
#include "pkg/PackageException.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/PkgPropertyId.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "tests/pkg/ExpatXMLParser.cpp"  // the tests' parser over expat

namespace {

// The input as a read-only file that can seek.
class MemoryFile : public pkg::IPkgFSFile {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
  uint32_t GetOpenMode() const override { return pkg::kPkgOpenRead; }
  void Close() override {}
  uint32_t Read(void* buffer, int32_t count) override {
    if (count <= 0 || position_ >= bytes_.size()) return 0;
    const size_t n = std::min<size_t>(static_cast<size_t>(count), bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return static_cast<uint32_t>(n);
  }
  void Write(const void*, int32_t) override { pkg::ThrowPackageError(pkg::kErrWritingFile); }
  void Seek(int64_t offset, int origin) override {
    const int64_t base = origin == pkg::kPkgSeekBegin     ? 0
                         : origin == pkg::kPkgSeekCurrent ? static_cast<int64_t>(position_)
                                                          : static_cast<int64_t>(bytes_.size());
    if (offset < -base) pkg::ThrowPackageError(pkg::kErrRuntime);
    position_ = static_cast<size_t>(base + offset);
  }
  int64_t Tell() override { return static_cast<int64_t>(position_); }
  void Flush() override {}
  void Truncate(int64_t) override { pkg::ThrowPackageError(pkg::kErrRuntime); }
  uint32_t GetCapabilities() const override { return pkg::kPkgCapAll; }
  pkg::IPkgFileSystem* GetFileSystem() const override { return pkg::BasePkgFileSystem::GetInstance(); }
  std::shared_ptr<pkg::IPkgFSFileName> GetFileName() const override {
    return pkg::BasePkgFileSystem::GetInstance()->MakeFileName("input.ucf");
  }

 private:
  std::string bytes_;
  size_t position_ = 0;
};

constexpr size_t kMaxRead = 1 << 20;

void Drain(pkg::IPkgStream& stream) {
  char buffer[4096];
  size_t total = 0;
  while (total < kMaxRead) {
    stream.read(buffer, sizeof buffer);
    if (stream.gcount() <= 0) break;
    total += static_cast<size_t>(stream.gcount());
  }
}

void Visit(pkg::IPkgFile& file) {
  for (uint32_t key : {pkg::PkgPropDosDate, pkg::PkgPropDosTime, pkg::PkgPropTypeCreator,
                       pkg::PkgPropDateTime, pkg::PkgPropMacType, pkg::PkgPropMacCreator}) {
    try {
      file.GetProperty(key);
    } catch (const pkg::PackageException&) {
    }
  }
  for (bool raw : {false, true}) {
    try {
      auto stream = file.OpenStream(pkg::kPkgModeIn, raw);
      Drain(*stream);
      stream->clear();
      stream->seekg(-3, std::ios::end);
      Drain(*stream);
      stream->Close();
    } catch (const pkg::PackageException&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static pkgtest::ExpatXMLParser parser;
  auto file = std::make_shared<MemoryFile>(std::string(reinterpret_cast<const char*>(data), size));
  try {
    auto package = pkg::zip::ZipPackageFactory::GetInstance()->NewPackage(file, nullptr, &parser);
    package->GetMimeType();
    package->GetProperty(pkg::PkgPropZipComment);
    for (auto it = package->GetEntryIterator(nullptr, ""); it->IsValid(); it->Next()) {
      auto entry = it->GetEntry();
      if (entry->GetType() == pkg::kPkgEntryFile) Visit(*entry->AsFile());
    }
    package->Close();
  } catch (const pkg::PackageException&) {
    // Refusing a damaged package is the expected outcome.
  }
  return 0;
}
