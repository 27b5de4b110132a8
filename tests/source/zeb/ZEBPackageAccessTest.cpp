// Package access and import stream providers, reached through the package
// utilities service as the plug-in's other parts reach them.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "source/components/zeb/IZEBPackageStreamData.h"
#include "tests/source/zeb/ZEBHostTest.h"
#include "tests/zeblib/ZipTestSupport.h"

namespace {

namespace fs = std::filesystem;
using zeb::PackageAccess;

// The tests build zip packages through the package access, with Python or over a memory stream,
// and read them back by entry lookups, by stream providers and with outside zip tools. Writing
// follows one path, which MakePackage shows: BeginUpdate, one output stream per entry, each
// released before the next step, then EndUpdate with the decision to commit. Providers hand out
// streams one at a time until they return null, and Drain reads them to that point. This array
// holds the snippet paths in the order in which providers must yield them, so expected results can
// be given as indexes into it.
const char16_t* const kSnippets[] = {
    u"resources/swatches.fvds",   u"resources/linestyles.fvds", u"resources/charstyles.fvds",
    u"resources/parastyles.fvds", u"resources/objectstyles.fvds", u"resources/namedgrids.fvds",
    u"resources/mojikumi.fvds",   u"resources/kinsoku.fvds",
};

// The content is made from the path, so what a stream yields tells which entry it came from:
// old.txt holds "<data of old.txt/>".
std::string ContentOf(const WideString& path) { return "<data of " + path.ToUTF8() + "/>"; }

class ZEBPackageAccessTest : public zebtest::ZEBHostTest {
 protected:
  // Writes the entries in the order given through one update of a new package.
  ZEBSmartPtr<PackageAccess> MakePackage(const fs::path& file, const std::vector<const char16_t*>& entries) {
    ZEBSmartPtr<PackageAccess> access = PackageUtils()->OpenPackage(FileURI(file), kTrue, "application/x-test");
    EXPECT_TRUE(access);
    // The function returns a value, so it cannot use ASSERT_TRUE, which needs a void function. It
    // returns null and leaves it to the caller to stop the test.
    if (!access) return nullptr;
    EXPECT_TRUE(access->BeginUpdate());
    for (const char16_t* entry : entries) {
      // The stream is released at the end of each pass, so no entry is still open when the next
      // one starts or when the update ends.
      host::QPtr<IQzStream> stream(access->OpenOutputStream(Path(entry)));
      EXPECT_TRUE(stream && WriteAll(stream.get(), ContentOf(entry)));
    }
    EXPECT_TRUE(access->EndUpdate(kTrue));
    return access;
  }

  // Each stream from Next carries a reference that the caller must release. A null stream marks
  // the end.
  static std::vector<std::string> Drain(zeb::ImportStreamProvider& provider) {
    std::vector<std::string> contents;
    while (IQzStream* stream = provider.Next()) {
      contents.push_back(ReadAll(stream));
      stream->Release();
    }
    return contents;
  }

  // unzip reads every entry and checks it without extracting. It exits with 0 when the archive is
  // sound, and its output goes into the failure message.
  static int UnzipTest(const fs::path& file, std::string* out) {
    return testsupport::RunCommand("unzip -tqq '" + file.string() + "'", out);
  }
};

TEST_F(ZEBPackageAccessTest, SnippetFilesComeInTheImportOrderWhateverTheWriteOrder) {
  struct Case {
    const char* name;
    std::vector<const char16_t*> written;
    std::vector<int> expected;  // indexes into kSnippets
  };
  // In "two" the entry with index 2 is written before the one with index 0 and must still come
  // second. Entries outside the array are skipped, and the whole path has to match: in "none",
  // swatches.fvds without its folder does not count.
  const Case cases[] = {
      {"two", {kSnippets[2], kSnippets[0]}, {0, 2}},
      {"three", {kSnippets[7], kSnippets[1], kSnippets[4], u"assets/a.txt"}, {1, 4, 7}},
      {"all", {kSnippets[5], kSnippets[3], kSnippets[7], kSnippets[0], kSnippets[6], kSnippets[1], kSnippets[4],
               kSnippets[2]},
       {0, 1, 2, 3, 4, 5, 6, 7}},
      {"none", {u"resources/other.fvds", u"swatches.fvds"}, {}},
  };
  for (const Case& c : cases) {
    const fs::path file = dir() / (std::string(c.name) + ".zip");
    ASSERT_TRUE(MakePackage(file, c.written)) << c.name;
    std::vector<std::string> expected;
    for (int index : c.expected) expected.push_back(ContentOf(kSnippets[index]));
    auto provider = PackageUtils()->CreatePackageStreamProvider(FileURI(file));
    ASSERT_TRUE(provider) << c.name;
    EXPECT_EQ(Drain(*provider), expected) << c.name;
    // A provider that has reached its end goes on returning null.
    EXPECT_EQ(provider->Next(), nullptr) << c.name;
    std::string out;
    EXPECT_EQ(UnzipTest(file, &out), 0) << c.name << out;
  }
}

// A package written by the world: Python, with the names in its own order.
TEST_F(ZEBPackageAccessTest, APythonZipYieldsItsSnippetsAndStreamsKnowTheirEntry) {
  const fs::path file = dir() / "python.zip";
  std::string out;
  // Python writes kinsoku before swatches, the reverse of the import order, and compresses the
  // entries.
  ASSERT_EQ(Python("import sys, zipfile\n"
                   "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                   "z.writestr('resources/kinsoku.fvds', 'K' * 3000)\n"
                   "z.writestr('resources/swatches.fvds', 'S')\n"
                   "z.writestr('assets/x.bin', 'X')\n"
                   "z.close()",
                   file, &out),
            0)
      << out;
  auto provider = PackageUtils()->CreatePackageStreamProvider(FileURI(file));
  ASSERT_TRUE(provider);
  host::QPtr<IQzStream> first(provider->Next());
  ASSERT_TRUE(first);
  // The stream itself can be asked for the entry it reads, through this extra interface.
  host::QPtr<IZEBPackageStreamData> data(first.get(), IID_IZEBPACKAGESTREAMDATA);
  ASSERT_TRUE(data);
  FVPath path;
  EXPECT_EQ(data->GetPath(path), kSuccess);
  EXPECT_EQ(path, Path(u"resources/swatches.fvds"));
  EXPECT_EQ(ReadAll(first.get()), "S");
  first.reset();
  // The swatches entry was already taken by the first Next, so only the long kinsoku entry is
  // left.
  EXPECT_EQ(Drain(*provider), std::vector<std::string>{std::string(3000, 'K')});

  ZEBSmartPtr<PackageAccess> access = PackageUtils()->OpenPackageFile(File(file));
  ASSERT_TRUE(access);
  struct Lister : PackageAccess::ItemCallback {
    bool16 OnItem(const FVPath& item) override {
      items.push_back(item.GetPath().ToUTF8());
      return kTrue;
    }
    std::vector<std::string> items;
  } lister;
  // Enumerate follows the order in the archive and reports every entry, while the provider above
  // sorted and filtered them.
  access->Enumerate(lister);
  EXPECT_EQ(lister.items,
            (std::vector<std::string>{"resources/kinsoku.fvds", "resources/swatches.fvds", "assets/x.bin"}));
  uint64_t time = 0;
  EXPECT_TRUE(access->GetEntryTime(Path(u"assets/x.bin"), time));
  EXPECT_NE(time, 0u);
  EXPECT_FALSE(access->GetEntryTime(Path(u"assets/none"), time));
  // This holds although the archive has no mimetype entry. In the test of the blocked commit the
  // answer is no once a folder has taken the package's place.
  EXPECT_TRUE(access->IsUcf());
  // Asking for the time of an entry that does not exist is answered with false and is not reported
  // as an error.
  EXPECT_TRUE(host::AssertLog::Records().empty());
}

TEST_F(ZEBPackageAccessTest, AnUpdateKeepsTheOldContentUntilItIsCommitted) {
  const fs::path file = dir() / "update.zip";
  ZEBSmartPtr<PackageAccess> access = MakePackage(file, {u"old.txt"});
  ASSERT_TRUE(access);
  // The first pass throws the update away and the second commits the same writes, so only the flag
  // can explain the different results.
  for (const bool16 commit : {kFalse, kTrue}) {
    ASSERT_TRUE(access->BeginUpdate()) << commit;
    // The refused call must not disturb the update already running, since the writes below still
    // go into it.
    EXPECT_FALSE(access->BeginUpdate()) << "one update at a time";
    {
      host::QPtr<IQzStream> stream(access->OpenOutputStream(Path(u"a/x.txt")));
      ASSERT_TRUE(stream);
      EXPECT_TRUE(WriteAll(stream.get(), "new bytes"));
    }
    EXPECT_TRUE(access->EndUpdate(commit)) << commit;
    EXPECT_EQ(access->Exists(Path(u"a/x.txt")), commit != kFalse);
    // Released at the end of each pass; an input stream still held would make the next BeginUpdate
    // fail.
    host::QPtr<IQzStream> old(access->OpenInputStream(Path(u"old.txt")));
    ASSERT_TRUE(old) << commit;
    EXPECT_EQ(ReadAll(old.get()), ContentOf(u"old.txt"));
  }
  host::QPtr<IQzStream> entry(access->OpenInputStream(Path(u"a/x.txt")));
  EXPECT_EQ(ReadAll(entry.get()), "new bytes");
  // Refused because `entry` is still held. The same call works as soon as the stream is released.
  EXPECT_FALSE(access->BeginUpdate()) << "an entry stream of the package is still held";
  entry.reset();
  EXPECT_TRUE(access->BeginUpdate());
  EXPECT_TRUE(access->RemoveEntry(Path(u"old.txt")));
  EXPECT_TRUE(access->EndUpdate(kTrue));
  EXPECT_FALSE(access->Exists(Path(u"old.txt")));
  EXPECT_FALSE(access->EndUpdate(kTrue)) << "no update";

  std::string out;
  EXPECT_EQ(UnzipTest(file, &out), 0) << out;
  // The new entry is there once, as the discarded pass left nothing behind, and old.txt is gone
  // from the archive itself. The mimetype entry comes first.
  EXPECT_EQ(Python("import sys, zipfile\n"
                   "z = zipfile.ZipFile(sys.argv[1])\n"
                   "assert z.testzip() is None\n"
                   "assert z.namelist() == ['mimetype', 'a/x.txt'], z.namelist()\n"
                   "assert z.read('a/x.txt') == b'new bytes'",
                   file, &out),
            0)
      << out;
}

TEST_F(ZEBPackageAccessTest, ACommitThatCannotReplaceThePackageFailsAndTheAccessGoesOn) {
  const fs::path file = dir() / "blocked.zip";
  ZEBSmartPtr<PackageAccess> access = MakePackage(file, {u"old.txt"});
  // The update is begun and an entry is opened while the package is still in place, so the failure
  // can only come at the commit.
  ASSERT_TRUE(access->BeginUpdate());
  { host::QPtr<IQzStream> stream(access->OpenOutputStream(Path(u"new.txt"))); }
  fs::remove(file);
  // A folder that is not empty now has the package's name. Neither renaming a file over it nor a
  // plain remove of it can succeed, so the commit has no way to put the new package there.
  fs::create_directory(file);
  testsupport::WriteFile(file / "inside.txt", "a folder now");
  EXPECT_FALSE(access->EndUpdate(kTrue));
  // After the failed commit the access reads its path afresh and serves the folder's files as
  // entries.
  EXPECT_FALSE(access->Exists(Path(u"new.txt")));
  EXPECT_TRUE(access->Exists(Path(u"inside.txt"))) << "what is there now is read";
  EXPECT_FALSE(access->IsUcf());
}

TEST_F(ZEBPackageAccessTest, CreatingMakesAnEmptyZipOnlyWhereNothingIs) {
  const fs::path missing = dir() / "new.zip";
  EXPECT_FALSE(PackageUtils()->OpenPackage(FileURI(missing), kFalse, ""));
  EXPECT_FALSE(fs::exists(missing)) << "nothing is created without create";
  EXPECT_FALSE(PackageUtils()->CreatePackageStreamProvider(FileURI(missing)));
  EXPECT_FALSE(fs::exists(missing));

  ZEBSmartPtr<PackageAccess> created = PackageUtils()->OpenPackage(FileURI(missing), kTrue, "application/x-test");
  ASSERT_TRUE(created);
  for (const char16_t* snippet : kSnippets) EXPECT_FALSE(created->Exists(Path(snippet)));
  std::string out;
  // The archive must be readable and have no entries; a mimetype entry is allowed but not
  // required.
  EXPECT_EQ(Python("import sys, zipfile\n"
                   "z = zipfile.ZipFile(sys.argv[1])\n"
                   "assert z.testzip() is None\n"
                   "assert [n for n in z.namelist() if n != 'mimetype'] == [], z.namelist()",
                   missing, &out),
            0)
      << out;

  // Not a package, and kept byte for byte.
  const fs::path text = dir() / "notes.txt";
  testsupport::WriteFile(text, "not a zip at all");
  // Asking to create does not permit replacing: a file that exists and is no package makes the
  // call fail.
  EXPECT_FALSE(PackageUtils()->OpenPackage(FileURI(text), kTrue, ""));
  EXPECT_EQ(testsupport::ReadFile(text), "not a zip at all");
  // A web address cannot be opened as a package, even with create set.
  EXPECT_FALSE(PackageUtils()->OpenPackage(URI("http://example.org/p.zip"), kTrue, ""));
}

TEST_F(ZEBPackageAccessTest, AWriterOverAHostStreamIsSpentByItsEnd) {
  host::MemoryXferBytes* bytes = nullptr;
  host::QPtr<IQzStream> sink(host::CreateMemoryStreamWrite(&bytes));
  ZEBSmartPtr<PackageAccess> writer = PackageUtils()->CreatePackageWriter(sink.get(), "application/x-test");
  ASSERT_TRUE(writer);
  // A writer has no reading side, so lookups and input streams fail even before the first update.
  EXPECT_FALSE(writer->Exists(Path(u"one.txt")));
  EXPECT_EQ(writer->OpenInputStream(Path(u"one.txt")), nullptr);
  EXPECT_TRUE(writer->BeginUpdate());
  for (const char16_t* entry : {u"one.txt", u"resources/swatches.fvds"}) {
    host::QPtr<IQzStream> stream(writer->OpenOutputStream(Path(entry)));
    ASSERT_TRUE(stream);
    EXPECT_TRUE(WriteAll(stream.get(), ContentOf(entry)));
  }
  EXPECT_TRUE(writer->EndUpdate(kTrue));
  // A writer takes a single update. Once that has ended, a new update, another entry and a second
  // end are all refused.
  EXPECT_FALSE(writer->BeginUpdate());
  EXPECT_EQ(writer->OpenOutputStream(Path(u"late.txt")), nullptr);
  EXPECT_FALSE(writer->EndUpdate(kTrue));

  // Read only after EndUpdate, when the archive is complete.
  const std::string archive = bytes->Bytes();
  testsupport::WriteFile(dir() / "written.zip", archive);
  std::string out;
  EXPECT_EQ(UnzipTest(dir() / "written.zip", &out), 0) << out;

  host::QPtr<IQzStream> source(host::CreateMemoryStreamRead(archive));
  uint8_t skip[5];
  // Moves the stream five bytes on, so the reader would not find the archive if it began at the
  // current position.
  ASSERT_EQ(source->XferByte(skip, 5), 5) << "the reader starts from the first byte anyway";
  ZEBSmartPtr<PackageAccess> reader = zeb::OpenPackageAccessForStream(source.get());
  ASSERT_TRUE(reader);
  EXPECT_TRUE(reader->Exists(Path(u"one.txt")));
  EXPECT_FALSE(reader->BeginUpdate()) << "a stream cannot be updated";
  EXPECT_FALSE(reader->EndUpdate(kTrue));
  // Lets go of the reader before the same stream is given to a provider.
  reader = nullptr;
  auto provider = PackageUtils()->CreateStreamProvider(source.get());
  ASSERT_TRUE(provider);
  // The archive also holds one.txt, which is not among the snippet paths and is left out.
  EXPECT_EQ(Drain(*provider), std::vector<std::string>{ContentOf(u"resources/swatches.fvds")});
}

TEST_F(ZEBPackageAccessTest, AStreamThatIsNoPackageIsProvidedOnceAndNullNotAtAll) {
  host::QPtr<IQzStream> xml(host::CreateMemoryStreamRead("<?xml version=\"1.0\"?><swatches/>"));
  auto provider = PackageUtils()->CreateStreamProvider(xml.get());
  ASSERT_TRUE(provider);
  IQzStream* once = provider->Next();
  // The provider returns the very stream it was given, with a reference for the caller to release,
  // and makes no copy.
  EXPECT_EQ(once, xml.get());
  if (once) once->Release();
  EXPECT_EQ(provider->Next(), nullptr);
  EXPECT_FALSE(PackageUtils()->CreateStreamProvider(nullptr));

  const fs::path file = dir() / "plain.zip";
  ASSERT_TRUE(MakePackage(file, {u"assets/a.txt"}));
  host::QPtr<IQzStream> zip(StreamUtil::CreateFileStreamRead(File(file)));
  auto none = PackageUtils()->CreateStreamProvider(zip.get());
  // A package without snippets still gets a provider, one that is empty from the start, whereas a
  // null stream gets none.
  ASSERT_TRUE(none);
  EXPECT_EQ(none->Next(), nullptr) << "a package without snippets yields nothing";
}

TEST_F(ZEBPackageAccessTest, FilesThatDoNotOpenArePassedOverAndReported) {
  testsupport::WriteFile(dir() / "a.fvds", "A");
  testsupport::WriteFile(dir() / "c.fvds", "C");
  // The provider is created even though two of the four addresses cannot be opened; the failures
  // show when the streams are drawn.
  auto provider = PackageUtils()->CreateURIStreamProvider(
      {FileURI(dir() / "a.fvds"), FileURI(dir() / "missing.fvds"), URI("http://example.org/b.fvds"),
       FileURI(dir() / "c.fvds")});
  ASSERT_TRUE(provider);
  EXPECT_EQ(Drain(*provider), (std::vector<std::string>{"A", "C"}));
  // One message each for the missing file and the web address.
  EXPECT_EQ(host::AssertLog::Messages().size(), 2u);
  EXPECT_TRUE(host::AssertLog::Contains("ImportStreamProvider: a resource file does not open and is passed over"));
  // An empty list gives a provider that ends at once, not a null one.
  auto empty = PackageUtils()->CreateURIStreamProvider({});
  EXPECT_EQ(empty->Next(), nullptr);
}

}  // namespace
