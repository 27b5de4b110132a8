// The UCF service's handles: creating, writing, closing, aborting, the
// error channels, "manifest.xml", AddFile's metadata, and threads.
#include "source/components/zeb/UCFPackageUtils.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "pkg/BasePkgFileSystem.h"
#include "platform/host/StreamUtil.h"
#include "tests/source/zeb/UCFTestSupport.h"
#include "tests/support/ScopedTimeZone.h"

namespace {

using ucftest::UCFTest;
using PackageRef = IUCFPackageUtils::PackageRef;

// The package library's file system, with writes that fail once a budget
// of bytes is spent, as on a full disk.
class FullDiskFile : public pkg::IPkgFSFile {
 public:
  FullDiskFile(std::shared_ptr<pkg::IPkgFSFile> base, std::atomic<int64_t>* budget)
      : base_(std::move(base)), budget_(budget) {}
  uint32_t GetOpenMode() const override { return base_->GetOpenMode(); }
  void Close() override { base_->Close(); }
  uint32_t Read(void* b, int32_t n) override { return base_->Read(b, n); }
  void Write(const void* b, int32_t n) override {
    if ((*budget_ -= n) < 0) throw pkg::PackageIOException(pkg::kErrWritingFile);
    base_->Write(b, n);
  }
  void Seek(int64_t offset, int origin) override { base_->Seek(offset, origin); }
  int64_t Tell() override { return base_->Tell(); }
  void Flush() override { base_->Flush(); }
  void Truncate(int64_t length) override { base_->Truncate(length); }
  uint32_t GetCapabilities() const override { return base_->GetCapabilities(); }
  pkg::IPkgFileSystem* GetFileSystem() const override { return base_->GetFileSystem(); }
  std::shared_ptr<pkg::IPkgFSFileName> GetFileName() const override { return base_->GetFileName(); }

 private:
  std::shared_ptr<pkg::IPkgFSFile> base_;
  std::atomic<int64_t>* budget_;
};

class FullDiskName : public pkg::IPkgFSFileName {
 public:
  FullDiskName(pkg::IPkgFileSystem* fs, std::string name) : fs_(fs), name_(std::move(name)) {}
  pkg::IPkgFileSystem* GetFileSystem() const override { return fs_; }
  std::string GetName() const override { return name_; }

 private:
  pkg::IPkgFileSystem* fs_;
  std::string name_;
};

class FullDiskFileSystem : public pkg::IPkgFileSystem {
 public:
  explicit FullDiskFileSystem(int64_t budget) : budget_(budget) {
    pkg::zip::ZipPackageFactory::GetInstance()->SetFileSystem(this);
  }
  ~FullDiskFileSystem() override {
    pkg::zip::ZipPackageFactory::GetInstance()->SetFileSystem(base());
  }
  std::shared_ptr<pkg::IPkgFSFile> OpenFile(const std::shared_ptr<pkg::IPkgFSFileName>& name,
                                            uint32_t mode) override {
    return Wrap(base()->OpenFile(Base(name), mode));
  }
  std::shared_ptr<pkg::IPkgFSFile> CreateTempFile() override { return Wrap(base()->CreateTempFile()); }
  std::shared_ptr<pkg::IPkgFSFile> ReopenFile(const std::shared_ptr<pkg::IPkgFSFileName>& name,
                                              uint32_t mode) override {
    return Wrap(base()->ReopenFile(Base(name), mode));
  }
  void RemoveFile(const std::shared_ptr<pkg::IPkgFSFileName>& name) override { base()->RemoveFile(Base(name)); }
  std::shared_ptr<pkg::IPkgFSFileName> MakeFileName(const std::string& path) override {
    return std::make_shared<FullDiskName>(this, path);
  }

 private:
  static pkg::BasePkgFileSystem* base() { return pkg::BasePkgFileSystem::GetInstance(); }
  static std::shared_ptr<pkg::IPkgFSFileName> Base(const std::shared_ptr<pkg::IPkgFSFileName>& name) {
    return base()->MakeFileName(name->GetName());
  }
  std::shared_ptr<pkg::IPkgFSFile> Wrap(std::shared_ptr<pkg::IPkgFSFile> file) {
    return file ? std::make_shared<FullDiskFile>(std::move(file), &budget_) : nullptr;
  }
  std::atomic<int64_t> budget_;
};

std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

TEST_F(UCFTest, ATrackedPackageListsItsEntriesInManifestXml) {
  PackageRef* ref = Create("tracked.ucf", /*track=*/true);
  ASSERT_TRUE(Write(ref, "a.txt", "alpha"));
  ASSERT_TRUE(Write(ref, "b/c.txt", "gamma", 0));
  ASSERT_TRUE(Write(ref, "x&y<\"z", "odd"));
  ASSERT_TRUE(Write(ref, "tab\there", "t"));
  ASSERT_TRUE(Write(ref, "bell\x07", "b"));
  ASSERT_EQ(service().ClosePackage(ref), 0u);

  const auto path = dir() / "tracked.ucf";
  std::string out;
  EXPECT_EQ(pkgtest::UnzipTest(path, &out), 0) << out;
  EXPECT_EQ(pkgtest::PythonTestZip(path, &out), 0) << out;
  EXPECT_EQ(pkgtest::RunPython(
                "import sys, zipfile\n"
                "z = zipfile.ZipFile(sys.argv[1])\n"
                "first = z.infolist()[0]\n"
                "assert first.filename == 'mimetype' and first.header_offset == 0, first\n"
                "assert first.compress_type == zipfile.ZIP_STORED\n"
                "assert z.read('mimetype') == b'application/x-ucf-test'\n"
                "names = sorted(i.filename for i in z.infolist())\n"
                "want = sorted(['mimetype', 'a.txt', 'b/c.txt', 'x&y<\"z', 'tab\\there', 'bell\\x07',\n"
                "               'manifest.xml'])\n"
                "assert names == want, names\n"
                "sys.stdout.write(z.read('manifest.xml').decode('utf-8'))\n",
                path, &out),
            0)
      << out;
  EXPECT_EQ(out,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<document>\n"
            "\t<entry asset=\"mimetype\"/>\n"
            "\t<entry asset=\"a.txt\"/>\n"
            "\t<entry asset=\"b/c.txt\"/>\n"
            "\t<entry asset=\"x&amp;y&lt;&quot;z\"/>\n"
            "\t<entry asset=\"tab&#9;here\"/>\n"
            "\t<entry asset=\"manifest.xml\"/>\n"
            "</document>\n");
  // What an XML reader makes of it: the names as they were written.
  EXPECT_EQ(pkgtest::RunPython("import sys, zipfile, xml.dom.minidom\n"
                               "doc = xml.dom.minidom.parseString(zipfile.ZipFile(sys.argv[1]).read('manifest.xml'))\n"
                               "print([e.getAttribute('asset') for e in doc.getElementsByTagName('entry')][3:5])\n",
                               path, &out),
            0);
  EXPECT_EQ(out, "['x&y<\"z', 'tab\\there']\n");
}

TEST_F(UCFTest, UntrackedAndAbortedPackagesHaveNoManifest) {
  PackageRef* plain = Create("plain.ucf");
  ASSERT_TRUE(Write(plain, "a", "a"));
  EXPECT_EQ(service().ClosePackage(plain), 0u);
  PackageRef* aborted = Create("aborted.ucf", true);
  ASSERT_TRUE(Write(aborted, "a", "a"));
  EXPECT_EQ(service().AbortPackage(aborted), 0u);

  uint32_t error = 0;
  PackageRef* reread = service().OpenPackage(File("plain.ucf"), &error);
  ASSERT_NE(reread, nullptr);
  EXPECT_FALSE(service().HasEntry(reread, u"manifest.xml"));
  EXPECT_EQ(Read(reread, "a"), "a");
  EXPECT_EQ(service().ClosePackage(reread), 0u) << "closing a read handle is success";
  reread = service().OpenPackage(File("aborted.ucf"), &error);
  if (reread) {
    EXPECT_FALSE(service().HasEntry(reread, u"manifest.xml"));
    EXPECT_FALSE(service().HasEntry(reread, u"a"));
    EXPECT_EQ(service().AbortPackage(reread), 1u) << "a read handle has no update to abort";
  }
}

// Each failure shows in the channel of its operation, with its value.
TEST_F(UCFTest, FailuresReachTheirChannelsWithTheirValues) {
  testsupport::WriteFile(dir() / "text.ucf", "this is no package, just some text");
  uint32_t error = 0;
  EXPECT_EQ(service().OpenPackage(File("text.ucf"), &error), nullptr);
  EXPECT_EQ(error, kUCFErrorInvalidPackage);
  error = 0;
  EXPECT_EQ(service().OpenPackage(File("missing.ucf"), &error), nullptr);
  EXPECT_EQ(error, kUCFErrorFailed);
  error = 0;
  EXPECT_EQ(service().CreatePackage(File("no/such/folder/p.ucf"), ucftest::kMediaType, false, &error), nullptr);
  EXPECT_NE(error, 0u);
  EXPECT_FALSE(service().IsValidPackage(File("text.ucf")));
  EXPECT_FALSE(service().IsValidPackage(File("missing.ucf")));

  PackageRef* ref = Create("errors.ucf");
  EXPECT_EQ(ref->fLastError, 0u);
  ASSERT_TRUE(Write(ref, "d/f", "in a folder"));
  EXPECT_EQ(service().OpenEntryStream(ref, u"nothing"), nullptr);
  EXPECT_EQ(ref->fLastError, kUCFErrorEntryNotFound);
  EXPECT_EQ(service().CreateEntryStream(ref, u"m9", 9, nullptr), nullptr);
  EXPECT_EQ(ref->fLastError, kUCFErrorBadArgument);
  EXPECT_EQ(service().SetPackageProperty(ref, WideString::FromUTF8(std::string(65535, 'c'))), kUCFErrorBadArgument);
  EXPECT_EQ(service().SetPackageProperty(ref, u"a comment"), 0u);
  EXPECT_TRUE(service().HasEntry(ref, u"d/f"));
  EXPECT_FALSE(service().HasEntry(ref, u"d")) << "a directory is no entry to have";
  EXPECT_FALSE(service().HasEntry(ref, u"d/"));
  EXPECT_EQ(service().Reserved(), 0u);
  EXPECT_EQ(service().ClosePackage(ref), 0u);
  EXPECT_TRUE(service().IsValidPackage(File("errors.ucf")));

  std::string comment;
  testsupport::RunCommand("unzip -z -q " + Quote(dir() / "errors.ucf"), &comment);
  EXPECT_NE(comment.find("a comment"), std::string::npos) << comment;

  host::QPtr<IQzStream> memory(host::CreateMemoryStreamRead("x"));
  error = 0;
  EXPECT_EQ(service().OpenPackageOnStream(memory.get(), &error), nullptr);
  EXPECT_EQ(error, kUCFErrorFailed);
  EXPECT_TRUE(host::AssertLog::Contains("Can only with file based stream"));
  host::QPtr<IQzStream> onFile(StreamUtil::CreateFileStreamRead(File("errors.ucf")));
  PackageRef* viaStream = service().OpenPackageOnStream(onFile.get(), &error);
  ASSERT_NE(viaStream, nullptr);
  EXPECT_EQ(Read(viaStream, "d/f"), "in a folder");
  EXPECT_EQ(service().ClosePackage(viaStream), 0u);
  EXPECT_EQ(service().ClosePackage(nullptr), kUCFErrorBadArgument);
}

// A write the library refuses ends the entry's stream and fails the close,
// which leaves no package that looks complete; the handle goes either way.
TEST_F(UCFTest, AnEntryThatCouldNotBeWrittenFailsTheClose) {
  const std::string big = pkgtest::RandomBytes(200000, 3);
  {
    FullDiskFileSystem full(4000);
    PackageRef* ref = Create("full.ucf");
    ASSERT_NE(ref, nullptr);
    host::QPtr<IQzStream> out(service().CreateEntryStream(ref, u"big", 8, nullptr));
    ASSERT_TRUE(out);
    std::string copy = big;
    int32_t moved = 0;
    for (size_t at = 0; at < copy.size(); at += 1024) {
      moved = out->XferByte(reinterpret_cast<uint8_t*>(copy.data() + at), 1024);
      if (moved < 1024) break;
    }
    EXPECT_EQ(moved, 0) << "the refused write moves nothing";
    EXPECT_EQ(out->GetStreamState(), kStreamStateFailure);
    out.reset();
    EXPECT_EQ(service().ClosePackage(ref), kUCFErrorIO);
  }
  uint32_t error = 0;
  PackageRef* reread = service().OpenPackage(File("full.ucf"), &error);
  if (reread) {
    EXPECT_FALSE(service().HasEntry(reread, u"big"));
    service().ClosePackage(reread);
  }
  // AddFile tells of an entry it could not finish, as its close does.
  // The little it writes is held back until the entry is finished.
  testsupport::WriteFile(dir() / "small.bin", big.substr(0, 3000));
  {
    FullDiskFileSystem full(300);
    PackageRef* ref = Create("added.ucf");
    ASSERT_NE(ref, nullptr);
    EXPECT_FALSE(service().AddFile(ref, File("small.bin"), u"small"));
    EXPECT_EQ(ref->fLastError, kUCFErrorIO);
    EXPECT_EQ(service().ClosePackage(ref), kUCFErrorIO);
  }
  // A stream still held when its package closes is let go safely later.
  PackageRef* ref = Create("held.ucf");
  host::QPtr<IQzStream> held(service().CreateEntryStream(ref, u"late", 8, nullptr));
  uint8_t byte = 'x';
  held->XferByte(&byte, 1);
  service().ClosePackage(ref);
  EXPECT_EQ(held->XferByte(&byte, 1), 0);
  held.reset();
}

TEST_F(UCFTest, AddFileCopiesTheFileWithItsDosTimeTypeAndCreator) {
  testsupport::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  testsupport::WriteFile(dir() / "src.txt", pkgtest::RandomBytes(5000, 9));
  const FVFile src = File("src.txt");
  FVTime when;
  ASSERT_TRUE(when.SetTime(2010, 3, 7, 9, 5, 7));
  ASSERT_TRUE(src.GetTqFile().SetAttribute(vendra::tqs::TqTimeAttribute::kModified, when.GetFileTime()));
  const bool codes = src.GetTqFile().SetAttribute(vendra::tqs::TqOSTypeAttribute::kType, FourCC("TEXT")) &&
                     src.GetTqFile().SetAttribute(vendra::tqs::TqOSTypeAttribute::kCreator, FourCC("CODE"));
  testsupport::WriteFile(dir() / "old.txt", "old");
  FVTime early;
  ASSERT_TRUE(early.SetTime(1975, 1, 1, 0, 0, 0));
  File("old.txt").GetTqFile().SetAttribute(vendra::tqs::TqTimeAttribute::kModified, early.GetFileTime());

  PackageRef* ref = Create("add.ucf");
  EXPECT_TRUE(service().AddFile(ref, src, u"src.txt"));
  EXPECT_TRUE(service().AddFile(ref, File("old.txt"), u"old.txt"));
  EXPECT_FALSE(service().AddFile(ref, File("missing.txt"), u"missing.txt"));
  EXPECT_FALSE(service().HasEntry(ref, u"missing.txt")) << "no entry for a missing file";
  EXPECT_FALSE(service().AddFile(ref, FileAt(dir()), u"folder")) << "a read error is no end of file";
  EXPECT_EQ(ref->fLastError, kUCFErrorIO);
  ASSERT_EQ(service().AbortPackage(ref), 0u);

  ref = Create("add.ucf");
  EXPECT_TRUE(service().AddFile(ref, src, u"src.txt"));
  EXPECT_TRUE(service().AddFile(ref, File("old.txt"), u"old.txt"));
  ASSERT_EQ(service().ClosePackage(ref), 0u);
  const auto path = dir() / "add.ucf";
  std::string out;
  ASSERT_EQ(testsupport::RunCommand("TZ='CET-1CEST,M3.5.0,M10.5.0/3' zipinfo -v " + Quote(path), &out), 0);
  EXPECT_NE(out.find("2010 Mar 7 09:05:06"), std::string::npos) << out;
  EXPECT_EQ(pkgtest::RunPython("import sys, zipfile\n"
                               "z = zipfile.ZipFile(sys.argv[1])\n"
                               "i = z.getinfo('src.txt')\n"
                               "print(i.date_time, i.extra.hex().upper().find('54455854434F4445') >= 0,\n"
                               "      z.getinfo('old.txt').date_time[0] >= 2020)\n",
                               path, &out),
            0)
      << out;
  EXPECT_EQ(out, std::string("(2010, 3, 7, 9, 5, 6) ") + (codes ? "True" : "False") +
                     " True\n") << "before 1980 the library stamps its own time";
}

// A file that AddFile could not copy whole has no entry that a close would
// then commit as if it were the file; the package keeps the others.
TEST_F(UCFTest, AFileThatCouldNotBeCopiedWholeLeavesNoEntry) {
  testsupport::WriteFile(dir() / "good.txt", "good");
  testsupport::WriteFile(dir() / "cut.txt", pkgtest::RandomBytes(5000, 4));
  std::filesystem::create_symlink(dir() / "nowhere", dir() / "dangling");
  PackageRef* ref = Create("partial.ucf");
  ASSERT_TRUE(service().AddFile(ref, File("good.txt"), u"good.txt"));
  EXPECT_FALSE(service().AddFile(ref, File("dangling"), u"dangling")) << "exists, yet does not open";
  EXPECT_FALSE(service().AddFile(ref, FileAt(dir()), u"folder")) << "opens, yet does not read";
  host::GetFileStreamFaults().readLimit = 1500;
  EXPECT_FALSE(service().AddFile(ref, File("cut.txt"), u"cut.txt")) << "fails partway";
  host::GetFileStreamFaults() = host::FileStreamFaults{};
  ASSERT_EQ(service().ClosePackage(ref), 0u);

  uint32_t error = 0;
  PackageRef* reread = service().OpenPackage(File("partial.ucf"), &error);
  ASSERT_NE(reread, nullptr) << error;
  EXPECT_EQ(Read(reread, "good.txt"), "good");
  for (const char16_t* name : {u"dangling", u"folder", u"cut.txt"}) {
    EXPECT_FALSE(service().HasEntry(reread, name)) << WideString(name).ToUTF8();
  }
  EXPECT_EQ(service().ClosePackage(reread), 0u);
  std::string out;
  EXPECT_EQ(pkgtest::PythonTestZip(dir() / "partial.ucf", &out), 0) << out;
  EXPECT_EQ(pkgtest::RunPython("import sys, zipfile\n"
                               "z = zipfile.ZipFile(sys.argv[1])\n"
                               "print(sorted(z.namelist()))\n"
                               "print(z.read('META-INF/pkgproperties.xml').decode().count('path='))\n",
                               dir() / "partial.ucf", &out),
            0)
      << out;
  EXPECT_EQ(out, "['META-INF/pkgproperties.xml', 'good.txt', 'mimetype']\n1\n") << "no properties of a dropped entry";
}

// Threads packing, unpacking and building packages at once, all through
// the one lock, each with packages of its own.
TEST_F(UCFTest, ThreadsWorkThroughTheOneLock) {
  constexpr int kThreads = 8;
  std::filesystem::create_directories(dir() / "src" / "sub");
  testsupport::WriteFile(dir() / "src" / "a.bin", pkgtest::RandomBytes(40000, 1));
  testsupport::WriteFile(dir() / "src" / "sub" / "b.txt", "bee");
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string n = std::to_string(t);
      if (service().PackDirectory(FileAt(dir() / "src"), File("packed" + n + ".ucf"), u"x/y", kTrue) != 0 ||
          service().ExtractPackage(File("packed" + n + ".ucf"), File("out" + n)) != 0) {
        ++failures;
      }
      uint32_t error = 0;
      PackageRef* ref = service().CreatePackage(File("made" + n + ".ucf"), "x/y", kTrue, &error);
      if (!ref || !service().AddFile(ref, FileAt(dir() / "src" / "a.bin"), u"a.bin") ||
          service().ClosePackage(ref) != 0) {
        ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  for (int t = 0; t < kThreads; ++t) {
    const std::string n = std::to_string(t);
    EXPECT_EQ(testsupport::ReadFile(dir() / ("out" + n) / "a.bin"), pkgtest::RandomBytes(40000, 1)) << t;
    EXPECT_EQ(testsupport::ReadFile(dir() / ("out" + n) / "sub" / "b.txt"), "bee") << t;
    EXPECT_EQ(pkgtest::PythonTestZip(dir() / ("made" + n + ".ucf")), 0) << t;
  }
}

}  // namespace
