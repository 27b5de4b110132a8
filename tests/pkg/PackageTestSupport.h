// Helpers for the package tests: a file system whose package files cannot
// seek, whole-entry reads and writes, and the outside tools that judge the
// archives the library writes.
#ifndef TESTS_PKG_PACKAGETESTSUPPORT_H_
#define TESTS_PKG_PACKAGETESTSUPPORT_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pkg/BasePkgFileSystem.h"
#include "pkg/IPackage.h"
#include "pkg/IPkgClientOptions.h"
#include "pkg/IPkgFileSystem.h"
#include "pkg/PackageException.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "tests/support/TempDir.h"

namespace pkgtest {

// Files opened by name cannot seek (their Seek fails the test); temporary
// files can, as the library needs them to.
class NoSeekFileSystem : public pkg::IPkgFileSystem {
 public:
  std::shared_ptr<pkg::IPkgFSFile> OpenFile(const std::shared_ptr<pkg::IPkgFSFileName>& name,
                                            uint32_t mode) override;
  std::shared_ptr<pkg::IPkgFSFile> CreateTempFile() override;
  std::shared_ptr<pkg::IPkgFSFile> ReopenFile(const std::shared_ptr<pkg::IPkgFSFileName>& name,
                                              uint32_t mode) override;
  void RemoveFile(const std::shared_ptr<pkg::IPkgFSFileName>& name) override;
  std::shared_ptr<pkg::IPkgFSFileName> MakeFileName(const std::string& utf8_path) override;

  int seeks_refused = 0;

 private:
  pkg::BasePkgFileSystem& base() { return *pkg::BasePkgFileSystem::GetInstance(); }
};

// Client options from a fixed table.
class FixedOptions : public pkg::IPkgClientOptions {
 public:
  FixedOptions(uint32_t descriptor, uint32_t crc, uint32_t conformance)
      : descriptor_(descriptor), crc_(crc), conformance_(conformance) {}
  uint32_t GetOption(uint32_t id) const override;

 private:
  uint32_t descriptor_, crc_, conformance_;
};

// The code of the PackageException that fn throws, or -1 when it throws none.
template <class Fn>
int CodeOf(Fn&& fn) {
  try {
    fn();
  } catch (const pkg::PackageException& e) {
    return e.GetErrorCode();
  }
  return -1;
}

void WriteEntry(pkg::IPackage& package, const std::string& name, const std::string& data,
                uint32_t method = pkg::kPkgMethodDeflated);
std::string ReadEntry(pkg::IPackage& package, const std::string& name);
std::string ReadStream(pkg::IPkgStream& stream);

// The names the iterator reports, in order.
std::vector<std::string> ListEntries(pkg::IPackage& package,
                                     const std::shared_ptr<pkg::IPkgDirectory>& dir = nullptr);

// Outside judges. Each returns the tool's exit status; out gets its output.
// unzip -t, zipinfo -v and (where installed) 7zz t.
int UnzipTest(const std::filesystem::path& archive, std::string* out = nullptr);
// Runs a Python 3 script with the archive path as sys.argv[1].
int RunPython(const std::string& script, const std::filesystem::path& archive,
              std::string* out = nullptr);
// Python's zipfile reads every entry and checks its CRC-32.
int PythonTestZip(const std::filesystem::path& archive, std::string* out = nullptr);

std::string RandomBytes(size_t n, uint32_t seed);

// Fixture of the package tests: a fresh folder, the factory, and a small
// committed package to start from.
class PackageTest : public testsupport::TempDirTest {
 protected:
  pkg::zip::ZipPackageFactory& factory() { return *pkg::zip::ZipPackageFactory::GetInstance(); }
  std::string Path(const std::string& name) { return (dir() / name).string(); }

  // A committed package with "mimetype", "a" and "b".
  std::string MakeBasic(const std::string& name) {
    const std::string path = Path(name);
    auto package = factory().CreatePackage(path, "application/x-test", true);
    WriteEntry(*package, "a", "alpha");
    WriteEntry(*package, "b", std::string(5000, 'b'));
    package->CommitUpdate();
    return path;
  }
};

}  // namespace pkgtest

#endif  // TESTS_PKG_PACKAGETESTSUPPORT_H_
