// The update cycle's failure paths: an aborted update, or a commit whose
// writes fail, leaves the package file as it was and loses no pending data.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pkg/BasePkgFSFile.h"
#include "pkg/BasePkgFileSystem.h"
#include "pkg/IPkgStream.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/PkgPropertyId.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "tests/pkg/PackageTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using pkg::zip::ZipPackageFactory;
using pkgtest::CodeOf;
using pkgtest::ReadEntry;
using pkgtest::WriteEntry;

class FailingFileSystem;

// A file opened by name whose writes fail, as on a full disk, once the
// file system's budget of written bytes is spent.
class FailingFile : public pkg::IPkgFSFile {
 public:
  FailingFile(std::shared_ptr<pkg::IPkgFSFile> file, FailingFileSystem* fs)
      : file_(std::move(file)), fs_(fs) {}
  uint32_t GetOpenMode() const override { return file_->GetOpenMode(); }
  void Close() override { file_->Close(); }
  uint32_t Read(void* buffer, int32_t count) override { return file_->Read(buffer, count); }
  void Write(const void* buffer, int32_t count) override;
  void Seek(int64_t offset, int origin) override { file_->Seek(offset, origin); }
  int64_t Tell() override { return file_->Tell(); }
  void Flush() override { file_->Flush(); }
  void Truncate(int64_t length) override { file_->Truncate(length); }
  uint32_t GetCapabilities() const override { return file_->GetCapabilities(); }
  pkg::IPkgFileSystem* GetFileSystem() const override;
  std::shared_ptr<pkg::IPkgFSFileName> GetFileName() const override { return file_->GetFileName(); }

 private:
  std::shared_ptr<pkg::IPkgFSFile> file_;
  FailingFileSystem* fs_;
};

class FailingFileSystem : public pkg::IPkgFileSystem {
 public:
  std::shared_ptr<pkg::IPkgFSFile> OpenFile(const std::shared_ptr<pkg::IPkgFSFileName>& name,
                                            uint32_t mode) override {
    return std::make_shared<FailingFile>(base().OpenFile(name, mode), this);
  }
  std::shared_ptr<pkg::IPkgFSFile> CreateTempFile() override {
    auto file = base().CreateTempFile();
    temps.push_back(file->GetFileName()->GetName());
    return file;
  }
  std::shared_ptr<pkg::IPkgFSFile> ReopenFile(const std::shared_ptr<pkg::IPkgFSFileName>& name,
                                              uint32_t mode) override {
    return base().ReopenFile(name, mode);
  }
  void RemoveFile(const std::shared_ptr<pkg::IPkgFSFileName>& name) override {
    base().RemoveFile(name);
  }
  std::shared_ptr<pkg::IPkgFSFileName> MakeFileName(const std::string& path) override {
    return std::make_shared<pkg::BasePkgFSFileName>(this, path);
  }

  // Bytes that may still be written into files opened by name; -1: no limit.
  int64_t budget = -1;
  // Every temporary file made so far.
  std::vector<std::string> temps;

 private:
  pkg::BasePkgFileSystem& base() { return *pkg::BasePkgFileSystem::GetInstance(); }
};

void FailingFile::Write(const void* buffer, int32_t count) {
  if (fs_->budget >= 0) {
    if (count > fs_->budget) throw pkg::PackageIOException(pkg::kErrWritingFile);
    fs_->budget -= count;
  }
  file_->Write(buffer, count);
}

pkg::IPkgFileSystem* FailingFile::GetFileSystem() const { return fs_; }

class PackageFailureTest : public pkgtest::PackageTest {
 protected:
  // Compared whole, but reported by size: the bytes are binary.
  void ExpectUnchanged(const std::string& path, const std::string& before) {
    const std::string after = testsupport::ReadFile(path);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(after == before);
  }

  void ExpectClean(const std::string& path) {
    std::string out;
    EXPECT_EQ(pkgtest::UnzipTest(path, &out), 0) << out;
    EXPECT_EQ(pkgtest::PythonTestZip(path, &out), 0) << out;
  }
};

// More than the 64 KiB in which outside readers look for the end record.
const std::string& BigData() {
  static const std::string data = pkgtest::RandomBytes(100000, 7);
  return data;
}

TEST_F(PackageFailureTest, AbortedInPlaceUpdateLeavesTheFileAsItWas) {
  const std::string path = MakeBasic("abort.ucf");
  const std::string before = testsupport::ReadFile(path);
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
    WriteEntry(*package, "big", BigData(), pkg::kPkgMethodStored);
    WriteEntry(*package, "a", "changed");
    package->BeginUpdate();
    package->AbortUpdate();
    package->Close();
  }
  ExpectUnchanged(path, before);
  ExpectClean(path);
}

TEST_F(PackageFailureTest, ClosingDuringAnInPlaceUpdateLeavesTheFileAsItWas) {
  const std::string path = MakeBasic("close.ucf");
  const std::string before = testsupport::ReadFile(path);
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
    WriteEntry(*package, "big", BigData(), pkg::kPkgMethodStored);
    package->BeginUpdate();
    WriteEntry(*package, "during", BigData());
    package->Close();
  }
  ExpectUnchanged(path, before);
  ExpectClean(path);
}

TEST_F(PackageFailureTest, FailedCommitCanBeAbortedAndRetried) {
  const std::string path = MakeBasic("commit.ucf");
  const std::string before = testsupport::ReadFile(path);
  FailingFileSystem fs;
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite, &fs);
    WriteEntry(*package, "big", BigData(), pkg::kPkgMethodStored);
    WriteEntry(*package, "a", "changed");
    package->BeginUpdate();
    // The entries' data is in; the directory cannot be written.
    fs.budget = 0;
    EXPECT_EQ(CodeOf([&] { package->CommitUpdate(); }), pkg::kErrWritingFile);
    EXPECT_EQ(CodeOf([&] { package->AbortUpdate(); }), -1);
    fs.budget = -1;
    EXPECT_EQ(ReadEntry(*package, "a"), "changed");
    package->Close();
  }
  ExpectUnchanged(path, before);

  // The pending changes survived the failure: a later update writes them.
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite, &fs);
    WriteEntry(*package, "big", BigData(), pkg::kPkgMethodStored);
    WriteEntry(*package, "a", "changed");
    package->BeginUpdate();
    fs.budget = 0;
    EXPECT_NE(CodeOf([&] { package->CommitUpdate(); }), -1);
    fs.budget = -1;
    package->AbortUpdate();
    package->BeginUpdate();
    package->CommitUpdate();
    package->Close();
  }
  ExpectClean(path);
  EXPECT_FALSE(fs.temps.empty());
  for (const auto& temp : fs.temps) EXPECT_FALSE(std::filesystem::exists(temp)) << temp;
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(ReadEntry(*package, "a"), "changed");
  EXPECT_EQ(ReadEntry(*package, "b"), std::string(5000, 'b'));
  EXPECT_EQ(ReadEntry(*package, "big"), BigData());
}

TEST_F(PackageFailureTest, FailedCommitCanBeTriedAgain) {
  const std::string path = MakeBasic("again.ucf");
  FailingFileSystem fs;
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite, &fs);
    WriteEntry(*package, "a", "changed");
    package->BeginUpdate();
    WriteEntry(*package, "during", BigData());
    fs.budget = 100;
    EXPECT_NE(CodeOf([&] { package->CommitUpdate(); }), -1);
    fs.budget = -1;
    package->CommitUpdate();
    EXPECT_EQ(ReadEntry(*package, "during"), BigData());
  }
  ExpectClean(path);
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(ReadEntry(*package, "a"), "changed");
  EXPECT_EQ(ReadEntry(*package, "during"), BigData());
  EXPECT_EQ(pkgtest::ListEntries(*package),
            (std::vector<std::string>{"mimetype", "a", "b", "during"}));
}

TEST_F(PackageFailureTest, FailedBeginKeepsThePropertiesThroughTheAbort) {
  const std::string path = MakeBasic("begin.ucf");
  FailingFileSystem fs;
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite, &fs);
    package->SetProperty(pkg::PkgPropZipComment, "note");
    package->GetFile("a", true)->SetProperty(pkg::PkgPropTypeCreator, "54455854434F4445");
    WriteEntry(*package, "c", "pending");
    fs.budget = 0;
    EXPECT_EQ(CodeOf([&] { package->BeginUpdate(); }), pkg::kErrWritingFile);
    fs.budget = -1;
    package->AbortUpdate();
    EXPECT_EQ(package->GetProperty(pkg::PkgPropZipComment), "note");
    EXPECT_EQ(package->GetFile("a", true)->GetProperty(pkg::PkgPropTypeCreator),
              "54455854434F4445");
    package->BeginUpdate();
    package->CommitUpdate();
  }
  ExpectClean(path);
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(package->GetProperty(pkg::PkgPropZipComment), "note");
  EXPECT_EQ(package->GetFile("a", true)->GetProperty(pkg::PkgPropTypeCreator), "54455854434F4445");
  EXPECT_EQ(ReadEntry(*package, "c"), "pending");
}


// A stream that writes straight into the update and is still open at the
// commit is finished there: when its data cannot be written in full, the
// commit fails, and an abort leaves the file as it was.
TEST_F(PackageFailureTest, AnEntryThatCannotBeFinishedAtTheCommitFailsIt) {
  const std::string path = MakeBasic("open.ucf");
  const std::string before = testsupport::ReadFile(path);
  FailingFileSystem fs;
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite, &fs);
    package->BeginUpdate();
    auto stream = package->GetFile("open", false)->OpenStream(pkg::kPkgModeOut, false);
    // Less than deflate holds back, so all of it is written when it finishes.
    const std::string data = pkgtest::RandomBytes(20000, 3);
    stream->write(data.data(), static_cast<std::streamsize>(data.size()));
    fs.budget = 2000;  // room for the headers and the directory, not for the data
    EXPECT_EQ(CodeOf([&] { package->CommitUpdate(); }), pkg::kErrWritingFile);
    fs.budget = -1;
    EXPECT_EQ(CodeOf([&] { package->AbortUpdate(); }), -1);
    package->Close();
  }
  ExpectUnchanged(path, before);
}

// Once a stream writing straight into the update has failed, its entry's
// record no longer matches the bytes: no later commit may list it, so
// commits keep failing until the abort, which keeps the pending changes.
TEST_F(PackageFailureTest, AnUnfinishedDirectEntryKeepsTheCommitFailingUntilTheAbort) {
  // Less than deflate holds back, so all of it is written when it finishes.
  const std::string data = pkgtest::RandomBytes(20000, 3);
  struct Case {
    const char* name;
    uint32_t method;
    // Fails the entry's stream on the way; the commit that follows fails.
    void (*fail)(pkg::IPackage&, pkg::IPkgStream&, FailingFileSystem&);
  };
  const Case cases[] = {
      {"commit finishes it", pkg::kPkgMethodDeflated,
       [](pkg::IPackage& package, pkg::IPkgStream&, FailingFileSystem& fs) {
         fs.budget = 2000;  // room for the headers and the directory, not for the data
         EXPECT_EQ(CodeOf([&] { package.CommitUpdate(); }), pkg::kErrWritingFile);
       }},
      {"its close fails", pkg::kPkgMethodDeflated,
       [](pkg::IPackage&, pkg::IPkgStream& stream, FailingFileSystem& fs) {
         fs.budget = 2000;
         EXPECT_EQ(CodeOf([&] { stream.Close(); }), pkg::kErrWritingFile);
       }},
      {"a write fails", pkg::kPkgMethodStored,
       [](pkg::IPackage&, pkg::IPkgStream& stream, FailingFileSystem& fs) {
         fs.budget = 100;
         const std::string more(5000, 'x');
         stream.exceptions(std::ios::goodbit);
         stream.write(more.data(), static_cast<std::streamsize>(more.size()));
         EXPECT_FALSE(stream.good());
         fs.budget = -1;
         EXPECT_EQ(CodeOf([&] { stream.Close(); }), -1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = MakeBasic(std::string("unfinished-") + c.name + ".ucf");
    const std::string before = testsupport::ReadFile(path);
    FailingFileSystem fs;
    {
      auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite, &fs);
      WriteEntry(*package, "a", "changed");
      package->BeginUpdate();
      auto file = package->GetFile("open", false);
      file->SetCompressionMethod(c.method);
      auto stream = file->OpenStream(pkg::kPkgModeOut, false);
      stream->write(data.data(), static_cast<std::streamsize>(data.size()));
      c.fail(*package, *stream, fs);
      fs.budget = -1;
      EXPECT_EQ(CodeOf([&] { package->CommitUpdate(); }), pkg::kErrWritingFile);
      EXPECT_EQ(CodeOf([&] { package->CommitUpdate(); }), pkg::kErrWritingFile);
      EXPECT_EQ(CodeOf([&] { package->AbortUpdate(); }), -1);
      ExpectUnchanged(path, before);
      // The abort cleared the way: the pending change commits, the
      // unfinished entry is not there.
      package->BeginUpdate();
      EXPECT_EQ(CodeOf([&] { package->CommitUpdate(); }), -1);
      package->Close();
    }
    ExpectClean(path);
    auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
    EXPECT_EQ(ReadEntry(*package, "a"), "changed");
    EXPECT_EQ(pkgtest::ListEntries(*package), (std::vector<std::string>{"mimetype", "a", "b"}));
  }
}

}  // namespace
