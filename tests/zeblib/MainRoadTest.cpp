// The library's main road end to end: a job bag folder is packaged as a UCF
// file, judged by the outside tools, opened, exploded for editing, edited and
// packaged again; UCF job bags made elsewhere, hostile ones included, explode
// into their folder and nowhere else.
#include <sys/xattr.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tqs/TqFile.h"
#include "tests/support/TempDir.h"
#include "tests/zeblib/ExplodeTestSupport.h"
#include "tests/zeblib/JobBagTestSupport.h"
#include "tests/zeblib/UcfPackageTestSupport.h"
#include "tests/zeblib/ZipTestSupport.h"
#include "zeblib/JobBag.h"
#include "zeblib/JobBagCacheManager.h"

namespace zeblib {

using vendra::tqs::TqFile;
using vendra::tqs::TqString;

namespace {

namespace fs = std::filesystem;
using testsupport::EntryPath;
using testsupport::FileOf;
using testsupport::FileTimeOf;
using testsupport::FileURI;
using testsupport::FourCC;
using testsupport::ListTree;
using testsupport::ManifestText;
using testsupport::ReadFile;
using testsupport::WriteFile;
using vendra::tqs::TqOSTypeAttribute;
using vendra::tqs::TqTimeAttribute;
using ziptest::Quote;
using Tree = std::map<std::string, std::string>;

// Package passes this text as the MIME type, and the Python check compares the bytes of the
// 'mimetype' entry with it.
constexpr char kMime[] = "application/vnd.test.jobbag";

struct AssetFile {
  std::string path;
  std::string data;
  int64_t mtime;  // seconds since 1970, even, so that DOS time keeps it
  // Both codes are packed by FourCC, so "TEXT" becomes 0x54455854. Zero means that the file gets
  // no codes and must come back without them.
  uint32_t type;
  uint32_t creator;
};

// The set covers a plain file with codes, a non-ASCII name with 40000 bytes, nested folders and an
// empty file. Only notes.txt lies outside assets/, so it stays out of the manifest: four files are
// compared, but three assets are counted. One time falls in July and the others between November
// and January, so a conversion with one offset for the whole year shows up in a zone with summer
// time.
const std::vector<AssetFile>& AssetFiles() {
  static const std::vector<AssetFile> files = {
      {"assets/cover.txt", "the cover", 1752478244, FourCC("TEXT"), FourCC("ttxt")},
      {"assets/images/caf\u00e9 cr\u00e8me.png", std::string(40000, '\x89'), 1609459200, FourCC("PNGf"), FourCC("8BIM")},
      {"assets/deep/er/\u65e5\u672c.txt", "\u65e5\u672c\u8a9e", 946684800, 0, 0},
      {"notes.txt", "", 1700000000, 0, 0},
  };
  return files;
}

// Finds out by setting a one-byte attribute, since a file system may refuse user attributes. The
// file must exist already, and the probe stays on it.
bool HasUserXattrs(const fs::path& file) { return setxattr(file.c_str(), "user.zeb.probe", "x", 1, 0) == 0; }

// The cache manager is a single instance for the whole process, so it is destroyed on both sides
// of a test; otherwise one test's open job bags could be found by the next.
class MainRoadTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    JobBagCacheManager::DestroyInstance();  // the next one lives under this test's data folder
  }
  // Runs in the reverse order of SetUp: the manager goes first, while the base class still holds
  // the test's folder.
  void TearDown() override {
    JobBagCacheManager::DestroyInstance();
    TempDirTest::TearDown();
  }

  // A folder job bag whose manifest lists every asset file by its relative path.
  SmartPtr<JobBag> MakeFolderBag(const fs::path& folder) {
    std::vector<std::pair<std::string, std::string>> assets;
    for (const AssetFile& f : AssetFiles()) {
      WriteFile(folder / f.path, f.data);
      // The rfind from position 0 is a "starts with" test. The size is read before the pair is
      // added, so the ids run id-0, id-1, id-2.
      if (f.path.rfind("assets/", 0) == 0) assets.emplace_back("id-" + std::to_string(assets.size()), f.path);
    }
    WriteFile(folder / "Manifest.fvjb", ManifestText(assets, "designer"));
    // The probe needs notes.txt, which the loop above has just written.
    codes_ = HasUserXattrs(folder / "notes.txt");
    // Times are set in a second pass, once the contents are complete, because a later write would
    // move the modification time.
    for (const AssetFile& f : AssetFiles()) {
      TqFile file = FileOf(folder / f.path);
      EXPECT_TRUE(file.SetAttribute(TqTimeAttribute::kModified, FileTimeOf(f.mtime))) << f.path;
      if (codes_ && f.type != 0) {
        EXPECT_TRUE(file.SetAttribute(TqOSTypeAttribute::kType, f.type));
        EXPECT_TRUE(file.SetAttribute(TqOSTypeAttribute::kCreator, f.creator));
      }
    }
    return JobBag::Open(FileURI(folder), 0);
  }

  // Same files, contents, times and (where the file system keeps them) codes.
  void ExpectAssetFiles(const fs::path& folder) {
    // Relies on codes_ as MakeFolderBag left it, so that must run first in the same test. A
    // missing file ends this helper but not the calling test.
    for (const AssetFile& f : AssetFiles()) {
      ASSERT_TRUE(fs::exists(folder / f.path)) << f.path;
      EXPECT_EQ(ReadFile(folder / f.path), f.data) << f.path;
      EXPECT_EQ(testsupport::ModifiedSeconds(folder / f.path), f.mtime) << f.path;
      if (!codes_) continue;
      uint32_t creator = 0;
      uint32_t type = 0;
      // The creator comes before the type in this call. A file without codes returns false and
      // counts as 0, which matches the zero codes in the list.
      bool has = FileOf(folder / f.path).GetAttributes(creator, type);
      EXPECT_EQ(has ? type : 0, f.type) << f.path;
      EXPECT_EQ(has ? creator : 0, f.creator) << f.path;
    }
  }

  // One flag sets both forgetOpenJobBag and deleteLocalFolder, so a test here either keeps the
  // open job bag with its folder or gives up both.
  static Result Package(JobBag* bag, const fs::path& target, bool forget, bool collect) {
    PackageOptions options;
    options.ucf = true;
    options.forgetOpenJobBag = forget;
    options.deleteLocalFolder = forget;
    options.collectExternalAssets = collect;
    options.mimeType = kMime;
    return JobBagCacheManager::GetInstance()->Package(bag, FileURI(target), options, nullptr);
  }

  // As a member it is in force before SetUp begins and is released after TearDown has ended.
  testsupport::ScopedTimeZone zone_{testsupport::kSummerTimeZone};
  // Stays false until MakeFolderBag has probed the file system. While false, codes are left unset
  // and unchecked, and the package is expected to carry none.
  bool codes_ = false;
};

TEST_F(MainRoadTest, FolderPackagedAsUcfPassesTheToolsAndExplodesBackTheSame) {
  SmartPtr<JobBag> folderBag = MakeFolderBag(dir() / "bag");
  ASSERT_TRUE(folderBag);
  const fs::path ucf = dir() / "out" / "job.ucf";
  // The target lies beside the bag folder, not inside it, so the package cannot become part of its
  // own input.
  fs::create_directories(ucf.parent_path());
  ASSERT_EQ(Package(folderBag.Get(), ucf, false, false), kResultOk);

  std::string log;
  // unzip -t unpacks the entries in memory and compares their checksums; exit code 0 means that it
  // found no error.
  EXPECT_EQ(testsupport::RunCommand("unzip -t " + Quote(ucf), &log), 0) << log;
  // The 7zz check runs where that tool is installed, while unzip and Python are required.
  if (testsupport::RunCommand("command -v 7zz >/dev/null") == 0) {
    EXPECT_EQ(testsupport::RunCommand("7zz t " + Quote(ucf), &log), 0) << log;
  }
  // Python reads the names, sizes, local times and codes of every asset.
  const std::string py = R"(
import sys, time, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
first = z.infolist()[0]
assert (first.filename, first.compress_type, first.header_offset) == ('mimetype', 0, 0)
assert z.read('mimetype') == sys.argv[2].encode()
for i in sorted(z.infolist(), key=lambda i: i.filename):
    if i.filename in ('mimetype', 'Manifest.fvjb'):
        continue
    stamp = int(time.mktime(i.date_time + (0, 0, -1)))
    print('%s|%d|%d|%s' % (i.filename, i.file_size, stamp, 'ZPIT' if b'ZPIT' in i.extra else '-'))
)";
  // A failed assert in the script ends Python with a non-zero code, which stops the test here. On
  // success the log holds the printed lines. ZIP times carry no zone, so mktime turns them back
  // into Unix seconds, with -1 leaving the choice of summer time to the library.
  ASSERT_EQ(ziptest::RunPython(dir(), py, Quote(ucf) + " " + kMime, &log), 0) << log;
  // The map puts the files in the script's order: Python sorts names by code point, and UTF-8
  // bytes compare in that same order.
  std::map<std::string, const AssetFile*> byName;
  for (const AssetFile& f : AssetFiles()) byName[f.path] = &f;
  std::string ordered;
  for (const auto& [path, f] : byName) {
    // For the first file this gives "assets/cover.txt|9|1752478244|ZPIT", or "-" at the end where
    // codes cannot be kept.
    ordered += path + "|" + std::to_string(f->data.size()) + "|" + std::to_string(f->mtime) + "|" +
               (codes_ && f->type ? "ZPIT" : "-") + "\n";
  }
  EXPECT_EQ(log, ordered);

  // The UCF job bag opens with its assets; its entries keep times and codes.
  SmartPtr<JobBag> ucfBag = JobBag::Open(FileURI(ucf), 0);
  ASSERT_TRUE(ucfBag);
  ASSERT_TRUE(ucfBag->IsValid());
  SmartPtr<JobBagPackage> package = ucfBag->GetPackage();
  ASSERT_TRUE(package);
  EXPECT_TRUE(package->IsUcf());
  EXPECT_EQ(ucfBag->GetRole(), TqString("designer"));
  EXPECT_EQ(ucfBag->GetAssetCount(), 3u);
  EXPECT_EQ(ucfBag->SetRole("editor"), kResultFailed) << "a UCF job bag is never changed in place";
  for (const AssetFile& f : AssetFiles()) {
    EntryInfo info;
    ASSERT_EQ(package->GetEntryInfo(EntryPath(f.path), &info), kResultOk) << f.path;
    // Exact equality works because the times are even: DOS time counts in steps of two seconds.
    EXPECT_EQ(info.time, FileTimeOf(f.mtime)) << f.path;
    EXPECT_EQ(info.type, codes_ ? f.type : 0) << f.path;
  }
  EXPECT_FALSE(package->Exists(EntryPath("assets/none.txt")));

  // Packaged into a folder, it gives back the same files.
  const fs::path copy = dir() / "copy";
  fs::create_directories(copy);
  ASSERT_EQ(JobBagCacheManager::GetInstance()->Package(ucfBag.Get(), FileURI(copy), PackageOptions{}, nullptr),
            kResultOk);
  ExpectAssetFiles(copy);
  // ExpectAssetFiles does not look at the manifest; opening the copy as a job bag shows that it
  // came along too.
  SmartPtr<JobBag> copied = JobBag::Open(FileURI(copy), 0);
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->GetAssetCount(), 3u);

  // Exploded for editing, it gives back the same files.
  const fs::path edit = dir() / "edit";
  SmartPtr<JobBag> edited;
  ASSERT_EQ(JobBagCacheManager::GetInstance()->ExplodeForEdit(ucfBag.Get(), FileOf(edit), &edited, nullptr, nullptr,
                                                              true),
            kResultOk);
  ASSERT_TRUE(edited);
  ExpectAssetFiles(edit);
  TqFile local;
  ASSERT_TRUE(edited->GetLocalFolder(&local));
  // The manager finds the exploded job bag by the URI of the package it came from, not by that of
  // its edit folder.
  EXPECT_TRUE(JobBagCacheManager::GetInstance()->FindOpenJobBag(FileURI(ucf), nullptr));

  // Edited: an outside asset joins; packaging again collects it, and forgets
  // and deletes the exploded copy.
  WriteFile(dir() / "elsewhere" / "logo.svg", "<svg/>");
  // The file lies outside the edit folder, so it is named by its full file URI.
  ASSERT_EQ(edited->AddAsset("logo", TqString(FileURI(dir() / "elsewhere" / "logo.svg").ToString()), false, "", nullptr),
            kResultOk);
  const fs::path second = dir() / "out" / "job-2.ucf";
  // Writes to a new file, with forgetting, deleting and collecting all switched on; the checks
  // below cover each of the three.
  ASSERT_EQ(Package(edited.Get(), second, true, true), kResultOk);
  EXPECT_FALSE(fs::exists(edit));
  EXPECT_FALSE(JobBagCacheManager::GetInstance()->FindOpenJobBag(FileURI(ucf), nullptr));
  EXPECT_EQ(testsupport::RunCommand("unzip -t " + Quote(second), &log), 0) << log;

  SmartPtr<JobBag> again = JobBag::Open(FileURI(second), 0);
  ASSERT_TRUE(again);
  uint32_t index = 0;
  ASSERT_TRUE(again->FindAssetById("logo", &index));
  TqString asset;
  again->GetAsset(index, nullptr, &asset, nullptr);
  // Collecting has copied the file into the package and rewritten the reference from the file URI
  // to a path inside it.
  EXPECT_EQ(asset, TqString("external/logo.svg"));
  const fs::path final = dir() / "final";
  // A null output is accepted when the caller needs only the files on disk.
  ASSERT_EQ(JobBagCacheManager::GetInstance()->ExplodeForEdit(again.Get(), FileOf(final), nullptr, nullptr, nullptr,
                                                              false),
            kResultOk);
  // The original files have now been through two rounds of packaging and exploding, so a small
  // drift in time or a lost code would show here.
  ExpectAssetFiles(final);
  EXPECT_EQ(ReadFile(final / "external" / "logo.svg"), "<svg/>");
}

TEST_F(MainRoadTest, UcfJobBagOfPythonExplodes) {
  const std::string manifest = ManifestText({{"a", "assets/a.txt"}, {"b", "assets/sub/b.txt"}}, "client");
  WriteFile(dir() / "Manifest.in", manifest);
  const std::string py = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.test.jobbag', compress_type=zipfile.ZIP_STORED)
    z.write(sys.argv[2], 'Manifest.fvjb')
    z.writestr(zipfile.ZipInfo('assets/a.txt', (2024, 5, 17, 10, 20, 30)), 'alpha')
    z.writestr(zipfile.ZipInfo('assets/sub/'), '')
    z.writestr(zipfile.ZipInfo('assets/sub/b.txt', (2023, 11, 1, 8, 0, 0)), 'beta' * 1000)
)";
  std::string log;
  ASSERT_EQ(ziptest::RunPython(dir(), py, Quote(dir() / "py.ucf") + " " + Quote(dir() / "Manifest.in"), &log), 0)
      << log;

  SmartPtr<JobBag> bag = JobBag::Open(FileURI(dir() / "py.ucf"), 0);
  ASSERT_TRUE(bag);
  EXPECT_TRUE(bag->IsValid());
  EXPECT_EQ(bag->GetAssetCount(), 2u);
  const fs::path edit = dir() / "edit";
  SmartPtr<JobBag> edited;
  ASSERT_EQ(JobBagCacheManager::GetInstance()->ExplodeForEdit(bag.Get(), FileOf(edit), &edited, nullptr, nullptr, false),
            kResultOk);
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->GetRole(), TqString("client"));
  Tree tree = ListTree(edit);
  // The manifest is taken out of the comparison, as its role and asset count are checked through
  // the job bags.
  tree.erase("Manifest.fvjb");
  std::string beta;
  for (int i = 0; i < 1000; ++i) beta += "beta";
  // The 'mimetype' entry must not appear as a file. The archive has no entry for 'assets' itself,
  // so that folder has to be made from the path of a.txt.
  EXPECT_EQ(tree, (Tree{{"assets", "<dir>"},
                        {"assets/a.txt", "alpha"},
                        {"assets/sub", "<dir>"},
                        {"assets/sub/b.txt", beta}}));
  // The entry says 10:20:30 without a zone, so it has to be read as local time in the zone of this
  // test.
  EXPECT_EQ(FileTimeOf(testsupport::ModifiedSeconds(edit / "assets" / "a.txt")),
            testsupport::LocalFileTime(2024, 5, 17, 10, 20, 30));
}

TEST_F(MainRoadTest, HostileUcfPackageExplodesOnlyIntoItsFolder) {
  // The manifest names ../x.txt as well, so the climbing path arrives both as an entry and as an
  // asset.
  const std::string manifest = ManifestText({{"x", "../x.txt"}, {"ok", "ok.txt"}});
  WriteFile(dir() / "Manifest.in", manifest);
  const std::string py = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.test.jobbag')
    z.write(sys.argv[2], 'Manifest.fvjb')
    for name in ['ok.txt', '../x.txt', '../../y.txt', '/abs.txt', 'a/../../z.txt', 'a\\..\\..\\w.txt', 'empty/',
                 'd/', 'd/in.txt', './dot.txt', 'META-INF/pkgproperties.xml']:
        z.writestr(zipfile.ZipInfo(name), '' if name.endswith('/') else 'data of ' + name)
)";
  std::string log;
  ASSERT_EQ(ziptest::RunPython(dir(), py, Quote(dir() / "hostile.ucf") + " " + Quote(dir() / "Manifest.in"), &log), 0)
      << log;
  SmartPtr<JobBag> bag = JobBag::Open(FileURI(dir() / "hostile.ucf"), 0);
  ASSERT_TRUE(bag);
  const fs::path dest = dir() / "in" / "dest";
  // Every good entry is written; the names left out make it a failure, with
  // no manifest, so the folder does not open as a job bag that lacks them.
  ASSERT_EQ(JobBagCacheManager::GetInstance()->ExplodeForEdit(bag.Get(), FileOf(dest), nullptr, nullptr, nullptr, false),
            kResultFailed);
  // Lists the whole test folder, not just dest, to catch files written next to it or above it.
  Tree tree = ListTree(dir());
  for (const char* ours : {"hostile.ucf", "Manifest.in", "check.py", "tmp", "data"}) {
    // Drops the test's own files and whatever lies below them by prefix. None of the prefixes
    // matches "in", so results of the explosion stay. erase returns the next iterator, which keeps
    // the loop valid.
    for (auto it = tree.begin(); it != tree.end();) {
      it = it->first.rfind(ours, 0) == 0 ? tree.erase(it) : std::next(it);
    }
  }
  // Besides the climbing and absolute names, ./dot.txt, the META-INF entry and the folder entry
  // empty/ leave nothing behind; d exists along with its file.
  EXPECT_EQ(tree, (Tree{{"in", "<dir>"},
                        {"in/dest", "<dir>"},
                        {"in/dest/ok.txt", "data of ok.txt"},
                        {"in/dest/d", "<dir>"},
                        {"in/dest/d/in.txt", "data of d/in.txt"}}));
}

}  // namespace
}  // namespace zeblib
