/*
 * Lets the package tests run the library on files that refuse to seek, move whole entries through
 * its streams, and hand archives to command-line tools. The wrapper file system passes its work to
 * base() and wraps just what OpenFile returns, so a seek on such a file reaches the counter of the
 * file system that opened it. The entry helpers go from package to file to stream and close the
 * stream before they return.
 */
#include "tests/pkg/PackageTestSupport.h"

#include <random>

#include <gtest/gtest.h>

#include "pkg/BasePkgFSFile.h"
#include "pkg/IPkgStream.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "tests/support/TempDir.h"

namespace pkgtest {

namespace {

// Holds the file system as a plain pointer, so the NoSeekFileSystem must outlive the files it
// opened.
class NoSeekFile : public pkg::IPkgFSFile {
 public:
  NoSeekFile(std::shared_ptr<pkg::IPkgFSFile> file, NoSeekFileSystem* fs)
      : file_(std::move(file)), fs_(fs) {}
  uint32_t GetOpenMode() const override { return file_->GetOpenMode(); }
  void Close() override { file_->Close(); }
  uint32_t Read(void* buffer, int32_t count) override { return file_->Read(buffer, count); }
  void Write(const void* buffer, int32_t count) override { file_->Write(buffer, count); }
  void Seek(int64_t, int) override {
    // ADD_FAILURE marks the test as failed without stopping it, so a refused seek shows up even
    // when the caller catches the exception that follows.
    ++fs_->seeks_refused;
    ADD_FAILURE() << "seek on a file that cannot seek";
    pkg::ThrowPackageError(pkg::kErrUnsupportedOperation);
  }
  int64_t Tell() override { return file_->Tell(); }
  void Flush() override { file_->Flush(); }
  void Truncate(int64_t length) override { file_->Truncate(length); }
  uint32_t GetCapabilities() const override { return pkg::kPkgCapAll & ~pkg::kPkgCapSeek; }
  pkg::IPkgFileSystem* GetFileSystem() const override { return fs_; }
  std::shared_ptr<pkg::IPkgFSFileName> GetFileName() const override { return file_->GetFileName(); }

 private:
  std::shared_ptr<pkg::IPkgFSFile> file_;
  NoSeekFileSystem* fs_;
};

std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// The file system keeps the temporary folder it saw first: make it while
// TMPDIR points at the program's scratch folder, which outlives every test.
class SingletonsFirst : public ::testing::Environment {
 public:
  void SetUp() override { pkg::zip::ZipPackageFactory::GetInstance(); }
};
// Registered during static initialisation, ahead of the tests. googletest owns the object and
// deletes it.
const auto* const kSingletonsFirst = ::testing::AddGlobalTestEnvironment(new SingletonsFirst);

}  // namespace

std::shared_ptr<pkg::IPkgFSFile> NoSeekFileSystem::OpenFile(
    const std::shared_ptr<pkg::IPkgFSFileName>& name, uint32_t mode) {
  return std::make_shared<NoSeekFile>(base().OpenFile(name, mode), this);
}

std::shared_ptr<pkg::IPkgFSFile> NoSeekFileSystem::CreateTempFile() {
  return base().CreateTempFile();
}

// Comes back unwrapped, unlike OpenFile's result: a seek on a reopened file is neither refused nor
// counted.
std::shared_ptr<pkg::IPkgFSFile> NoSeekFileSystem::ReopenFile(
    const std::shared_ptr<pkg::IPkgFSFileName>& name, uint32_t mode) {
  return base().ReopenFile(name, mode);
}

void NoSeekFileSystem::RemoveFile(const std::shared_ptr<pkg::IPkgFSFileName>& name) {
  base().RemoveFile(name);
}

std::shared_ptr<pkg::IPkgFSFileName> NoSeekFileSystem::MakeFileName(const std::string& path) {
  return std::make_shared<pkg::BasePkgFSFileName>(this, path);
}

uint32_t FixedOptions::GetOption(uint32_t id) const {
  switch (id) {
    case pkg::kPkgOptDataDescriptor: return descriptor_;
    case pkg::kPkgOptCrcPolicy: return crc_;
    case pkg::kPkgOptConformance: return conformance_;
    default: return 0;
  }
}

void WriteEntry(pkg::IPackage& package, const std::string& name, const std::string& data,
                uint32_t method) {
  auto file = package.GetFile(name, false);
  file->SetCompressionMethod(method);
  auto stream = file->OpenStream(pkg::kPkgModeOut, false);
  // With badbit in the mask, an exception thrown inside the stream buffer passes out of write()
  // unchanged, so CodeOf can read its code. Otherwise it would just set a state bit.
  stream->exceptions(std::ios::badbit);
  stream->write(data.data(), static_cast<std::streamsize>(data.size()));
  stream->Close();
}

std::string ReadStream(pkg::IPkgStream& stream) {
  stream.exceptions(std::ios::badbit);
  std::string out;
  char block[8192];
  for (;;) {
    // A short last block sets failbit, which is not in the mask, so gcount decides. 10000 bytes
    // come as 8192, then 1808, then 0, which ends the loop.
    stream.read(block, sizeof block);
    if (stream.gcount() <= 0) break;
    out.append(block, static_cast<size_t>(stream.gcount()));
  }
  return out;
}

std::string ReadEntry(pkg::IPackage& package, const std::string& name) {
  auto stream = package.GetFile(name, true)->OpenStream(pkg::kPkgModeIn, false);
  std::string data = ReadStream(*stream);
  stream->Close();
  return data;
}

std::vector<std::string> ListEntries(pkg::IPackage& package,
                                     const std::shared_ptr<pkg::IPkgDirectory>& dir) {
  std::vector<std::string> names;
  for (auto it = package.GetEntryIterator(dir, ""); it->IsValid(); it->Next()) {
    names.push_back(it->GetEntry()->GetName());
  }
  return names;
}

int UnzipTest(const std::filesystem::path& archive, std::string* out) {
  const std::string a = Quote(archive);
  int rc = testsupport::RunCommand("unzip -tq " + a + " 2>&1", out);
  if (rc != 0) return rc;
  // A failure here leaves unzip's output in out, since zipinfo's own is thrown away and just its
  // status counts.
  rc = testsupport::RunCommand("zipinfo -v " + a + " >/dev/null 2>&1");
  if (rc != 0) return rc;
  if (testsupport::RunCommand("command -v 7zz >/dev/null 2>&1") == 0) {
    rc = testsupport::RunCommand("7zz t " + a + " 2>&1 | tail -5", out);
  }
  return rc;
}

int RunPython(const std::string& script, const std::filesystem::path& archive, std::string* out) {
  // The script stays behind after the run: x.ucf gets a neighbour x.ucf.py, which a test that
  // lists the folder has to allow for.
  const auto script_path = archive.string() + ".py";
  testsupport::WriteFile(script_path, script);
  return testsupport::RunCommand("python3 " + Quote(script_path) + " " + Quote(archive) + " 2>&1",
                                 out);
}

int PythonTestZip(const std::filesystem::path& archive, std::string* out) {
  // testzip gives None when the CRCs match, else the first bad name. An archive zipfile cannot
  // open raises, which also exits with 1.
  return RunPython(
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "bad = z.testzip()\n"
      "sys.exit(0 if bad is None else 1)\n",
      archive, out);
}

std::string RandomBytes(size_t n, uint32_t seed) {
  // mt19937's sequence is fixed by the standard, so a test can rebuild its data from the seed
  // instead of keeping it.
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

}  // namespace pkgtest
