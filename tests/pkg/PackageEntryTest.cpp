// Entries, directories, removal, iteration and path resolution.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pkg/IPkgStream.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/zip/ZipPackage.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "tests/pkg/PackageTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using pkg::zip::ZipPackageFactory;
using pkgtest::CodeOf;
using pkgtest::ListEntries;
using pkgtest::ReadEntry;
using pkgtest::WriteEntry;
using Names = std::vector<std::string>;

class PackageEntryTest : public pkgtest::PackageTest {
 protected:
  std::string MakeMetaInf(const std::string& name) {
    const std::string path = Path(name);
    auto package = factory().CreatePackage(path, "application/x-test", true);
    WriteEntry(*package, "META-INF/a.xml", "<a/>");
    WriteEntry(*package, "META-INF/b.xml", "<b/>");
    package->CommitUpdate();
    return path;
  }
};

TEST(CanonicalizePathTest, Table) {
  struct Case {
    const char* path;
    bool keep;
    const char* canonical;
  };
  const Case cases[] = {
      {"a/b/../c", false, "a/c"},      {"/a/./b/", false, "a/b/"},
      {"a//b", false, "a/b"},          {"../a", false, "a"},
      {"a/..", false, "/"},            {".", false, "/"},
      {".x", false, ".x"},             {"a/#frag/../b", false, "a/#frag/../b"},
      {"a/b#c/d", false, "a/b#c/d"},   {"/a/./b", true, "/a/b"},
      {".#x", false, "#x"},            {"a/..#x", false, "#x"},
      {"/", false, "/"},               {"...", false, "..."},
      {"a/../../..", false, "/"},      {"..x/y", false, "..x/y"},
      {"/a/b/", true, "/a/b/"},        {"a/b", true, "a/b"},
  };
  const auto& factory = *ZipPackageFactory::GetInstance();
  for (const auto& c : cases) {
    EXPECT_EQ(factory.CanonicalizePath(c.path, c.keep), c.canonical) << c.path;
  }
  EXPECT_EQ(CodeOf([&] { factory.CanonicalizePath("", false); }), pkg::kErrBadArgument);
}

TEST_F(PackageEntryTest, IterationByDirectory) {
  auto package = factory().OpenPackage(MakeMetaInf("iter.ucf"), pkg::kPkgOpenRead);
  auto root = package->GetRootDirectory();
  EXPECT_EQ(ListEntries(*package, root), (Names{"mimetype", "META-INF/"}));
  auto it = package->GetEntryIterator(root, "");
  it->Next();
  EXPECT_EQ(it->GetEntry()->GetType(), pkg::kPkgEntryDirectory);
  auto meta = package->GetDirectory("META-INF", false);
  EXPECT_EQ(ListEntries(*package, meta), (Names{"META-INF/a.xml", "META-INF/b.xml"}));
  EXPECT_EQ(ListEntries(*package), (Names{"mimetype", "META-INF/a.xml", "META-INF/b.xml"}));
}

TEST_F(PackageEntryTest, RemovingWhileIterating) {
  const std::string path = Path("remove.ucf");
  {
    auto package = factory().CreatePackage(path, "application/x-test", true);
    for (int i = 0; i < 20; ++i) WriteEntry(*package, "e" + std::to_string(i), "x");
    package->CommitUpdate();
  }
  auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
  int seen = 0;
  for (auto it = package->GetEntryIterator(nullptr, ""); it->IsValid(); it->Next()) {
    auto entry = it->GetEntry();
    ++seen;
    if (entry->GetName() != "mimetype") entry->Remove();
  }
  EXPECT_EQ(seen, 21);
  EXPECT_EQ(ListEntries(*package), (Names{"mimetype"}));
  package->Save();
  package->Close();
  std::string out;
  EXPECT_EQ(pkgtest::UnzipTest(path, &out), 0) << out;
  EXPECT_EQ(ListEntries(*factory().OpenPackage(path, pkg::kPkgOpenRead)), (Names{"mimetype"}));
}

TEST_F(PackageEntryTest, RemoveIsImmediateOnlyWithReadAndWrite) {
  const std::string path = MakeMetaInf("rm.ucf");
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
    auto file = package->GetFile("META-INF/a.xml", true);
    EXPECT_NE(file->GetSize(), 0u);
    file->Remove();
    EXPECT_TRUE(file->IsRemoved());
    EXPECT_FALSE(file->IsModified());
    EXPECT_EQ(file->GetSize(), 0u);
    EXPECT_EQ(file->GetCrc32(), 0u);
    EXPECT_EQ(package->GetEntryType("META-INF/a.xml"), pkg::kPkgEntryNone);
    package->BeginUpdate();
    package->CommitUpdate();
  }
  std::string out;
  EXPECT_EQ(pkgtest::UnzipTest(path, &out), 0) << out;
  EXPECT_EQ(ListEntries(*factory().OpenPackage(path, pkg::kPkgOpenRead)),
            (Names{"mimetype", "META-INF/b.xml"}));

  // Write-only: the removal waits for the update.
  auto package = factory().CreatePackage(Path("wo.ucf"), "application/x-test", false);
  WriteEntry(*package, "x", "x");
  auto file = package->GetFile("x", true);
  file->Remove();
  EXPECT_TRUE(file->IsModified());
  EXPECT_TRUE(package->IsModified());
  package->BeginUpdate();
  package->CommitUpdate();
  package->Close();
  EXPECT_EQ(ListEntries(*factory().OpenPackage(Path("wo.ucf"), pkg::kPkgOpenRead)),
            (Names{"mimetype"}));
}

// A package made for writing is in its update from the start: an entry
// written into it and then removed must not reach the committed file.
TEST_F(PackageEntryTest, RemovingAnEntryWrittenIntoAWriteOnlyUpdateTakesItOut) {
  const std::string path = Path("wo-update.ucf");
  {
    auto package = factory().CreatePackage(path, "application/x-test", false);
    package->BeginUpdate();
    WriteEntry(*package, "gone", "written, then removed");
    WriteEntry(*package, "kept", "kept");
    auto gone = package->GetFile("gone", true);
    auto open = package->GetFile("open", false)->OpenStream(pkg::kPkgModeOut, false);
    *open << "still being written";
    EXPECT_EQ(CodeOf([&] { package->GetFile("open", true)->Remove(); }), pkg::kErrIllegalState);
    open->Close();
    gone->Remove();
    EXPECT_TRUE(gone->IsRemoved());
    package->CommitUpdate();
    package->Close();
  }
  std::string out;
  EXPECT_EQ(pkgtest::UnzipTest(path, &out), 0) << out;
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(ListEntries(*package), (Names{"mimetype", "kept", "open"}));
  EXPECT_EQ(ReadEntry(*package, "open"), "still being written");
}

TEST_F(PackageEntryTest, DirectoryCreate) {
  const std::string path = Path("dirs.ucf");
  {
    auto package = factory().CreatePackage(path, "application/x-test", true);
    auto dir = package->GetDirectory("assets", false);
    EXPECT_EQ(dir->GetName(), "assets/");
    dir->Create();
    EXPECT_EQ(CodeOf([&] { dir->Create(); }), pkg::kErrDirectoryExists);
    EXPECT_EQ(package->GetEntryType("assets"), pkg::kPkgEntryNone);
    EXPECT_EQ(package->GetEntryType("assets/"), pkg::kPkgEntryDirectory);
    EXPECT_EQ(CodeOf([&] { package->GetFile("assets/", false); }), pkg::kErrUnsupportedOperation);
    EXPECT_EQ(CodeOf([&] { package->GetFile("other/", false); }), pkg::kErrBadArgument);
    EXPECT_EQ(CodeOf([&] { dir->AsFile(); }), pkg::kErrUnsupportedOperation);
    package->CommitUpdate();
  }
  std::string out;
  EXPECT_EQ(pkgtest::UnzipTest(path, &out), 0) << out;
  EXPECT_EQ(pkgtest::RunPython("import sys, zipfile\n"
                               "i = zipfile.ZipFile(sys.argv[1]).getinfo('assets/')\n"
                               "assert i.external_attr & 0x10 and i.file_size == 0, i\n",
                               path, &out),
            0)
      << out;
  auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
  auto dir = package->GetDirectory("assets/", true);
  EXPECT_EQ(CodeOf([&] { dir->Create(); }), pkg::kErrDirectoryExists);
  dir->Remove();
  dir->Create();
  EXPECT_EQ(CodeOf([&] { package->GetFile("assets", false)->AsDirectory(); }),
            pkg::kErrUnsupportedOperation);
}

TEST_F(PackageEntryTest, MethodsAndSizes) {
  auto package = factory().CreatePackage(Path("m.ucf"), "application/x-test", true);
  auto file = package->GetFile("f", false);
  for (uint32_t ok : {0u, 8u}) EXPECT_EQ(CodeOf([&] { file->SetCompressionMethod(ok); }), -1);
  for (uint32_t bad : {1u, 9u, 0xFFFFFFFFu}) {
    EXPECT_EQ(CodeOf([&] { file->SetCompressionMethod(bad); }), pkg::kErrBadArgument) << bad;
  }
  EXPECT_EQ(file->GetCompressedSize(), 0u);
  file->SetSize(77);
  EXPECT_EQ(file->GetSize(), 77u);
  package->SetDefaultCompressionMethod(0xFFFFFFFF);
  EXPECT_EQ(package->GetFile("g", false)->GetCompressionMethod(), 8u);
  package->SetDefaultCompressionMethod(0);
  EXPECT_EQ(package->GetFile("h", false)->GetCompressionMethod(), 0u);
  EXPECT_EQ(CodeOf([&] { package->GetFile("missing", true); }), pkg::kErrEntryNotFound);
  EXPECT_EQ(CodeOf([&] { file->OpenStream(0, false); }), pkg::kErrBadArgument);
  EXPECT_EQ(CodeOf([&] { file->OpenStream(3, false); }), pkg::kErrNotImplemented);
  EXPECT_EQ(CodeOf([&] { file->OpenStream(1, false); }), pkg::kErrOpenWriteOnly);
  EXPECT_EQ(package->GetFile("f", false)->GetReserved(), nullptr);
}

TEST_F(PackageEntryTest, ResolvePaths) {
  auto package = factory().CreatePackage(Path("r.ucf"), "application/x-test", true);
  auto file = package->GetFile("a/b/c.html", false);
  struct Case {
    const char* ref;
    const char* resolved;
  };
  const Case cases[] = {
      {"d.html", "/a/b/d.html"}, {"#x", "/a/b/c.html#x"}, {"/e.png", "/e.png"},
      {"urn:x", "urn:x"},        {"//h/e", "//h/e"},      {"../f", "/a/f"},
  };
  for (const auto& c : cases) EXPECT_EQ(file->ResolvePath(c.ref), c.resolved) << c.ref;
  auto dir = package->GetDirectory("a", false);
  EXPECT_EQ(pkg::zip::ZipPackage::ResolveRelativePath("b.txt", dir.get()), "a/b.txt");
  EXPECT_EQ(pkg::zip::ZipPackage::ResolveRelativePath("b.txt", package->GetRootDirectory().get()),
            "/b.txt");
  EXPECT_EQ(pkg::zip::ZipPackage::ResolveRelativePath("/b.txt", dir.get()), "/b.txt");
  EXPECT_EQ(package->GetFileRelative("x", dir, false)->GetName(), "a/x");
}

TEST_F(PackageEntryTest, HandlesOutliveTheirPackage) {
  std::shared_ptr<pkg::IPkgFile> file;
  std::shared_ptr<pkg::IPkgStream> stream;
  {
    auto package = factory().OpenPackage(MakeMetaInf("outlive.ucf"), pkg::kPkgOpenRead);
    file = package->GetFile("META-INF/a.xml", true);
    stream = file->OpenStream(pkg::kPkgModeIn, false);
  }
  EXPECT_EQ(file->GetPackage(), nullptr);
  EXPECT_EQ(CodeOf([&] { file->OpenStream(pkg::kPkgModeIn, false); }), pkg::kErrIllegalState);
  EXPECT_EQ(CodeOf([&] { file->Remove(); }), pkg::kErrIllegalState);
  char c;
  stream->read(&c, 1);
  EXPECT_TRUE(stream->bad());
  EXPECT_EQ(CodeOf([&] { stream->Close(); }), pkg::kErrIllegalState);
}

}  // namespace

namespace {

TEST_F(PackageEntryTest, HandlesOfAClosedPackageFailCleanly) {
  // Closed, but not yet destroyed: the entries must not reach for the file
  // or the directory that closing dropped.
  for (uint32_t mode : {pkg::kPkgOpenRead, pkg::kPkgOpenReadWrite}) {
    SCOPED_TRACE(mode);
    auto package = factory().OpenPackage(MakeMetaInf("closed.ucf"), mode);
    auto file = package->GetFile("META-INF/a.xml", true);
    auto dir = package->GetDirectory("new/", false);
    package->Close();
    EXPECT_EQ(CodeOf([&] { file->OpenStream(pkg::kPkgModeIn, false); }), pkg::kErrIllegalState);
    EXPECT_EQ(CodeOf([&] { file->OpenStream(pkg::kPkgModeIn, true); }), pkg::kErrIllegalState);
    EXPECT_EQ(CodeOf([&] { file->OpenStream(pkg::kPkgModeOut, false); }), pkg::kErrIllegalState);
    EXPECT_EQ(CodeOf([&] { file->Remove(); }), pkg::kErrIllegalState);
    EXPECT_EQ(CodeOf([&] { dir->Create(); }), pkg::kErrIllegalState);
    EXPECT_EQ(CodeOf([&] { dir->Remove(); }), pkg::kErrIllegalState);
  }
}

}  // namespace
