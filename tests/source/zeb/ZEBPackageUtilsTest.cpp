// The package utilities service: copying and opening file streams, the
// exporter, and what it asks of the per-user cache.
#include "source/components/zeb/ZEBPackageUtils.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "source/components/zeb/IJobBag.h"
#include "source/components/zeb/ZEBConversions.h"
#include "tests/source/zeb/ZEBHostTest.h"
#include "tests/zeblib/ZipTestSupport.h"
#include "zeblib/JobBagCacheManager.h"

namespace {

namespace fs = std::filesystem;

class ZEBPackageUtilsTest : public zebtest::ZEBHostTest {};

TEST_F(ZEBPackageUtilsTest, CopyStreamCopiesEverySizeWhole) {
  // The sizes bracket the 1024-byte block that CopyStream moves at a time: nothing at all, a
  // single byte, one short of a block, exactly one, one over, and 3000, which is two full blocks
  // and a last one of 952.
  for (size_t size : {0u, 1u, 1023u, 1024u, 1025u, 3000u}) {
    const std::string data = ziptest::Random(size, 7);
    host::QPtr<IQzStream> source(host::CreateMemoryStreamRead(data));
    // Filled in by the call below and used to look at what reached the sink; it is read only while
    // the sink is still held.
    host::MemoryXferBytes* bytes = nullptr;
    host::QPtr<IQzStream> sink(host::CreateMemoryStreamWrite(&bytes));
    EXPECT_TRUE(PackageUtils()->CopyStream(source.get(), sink.get())) << size;
    EXPECT_EQ(bytes->Bytes(), data) << size;
  }
}

TEST_F(ZEBPackageUtilsTest, CopyStreamFailsOnEveryShortfall) {
  const std::string data = ziptest::Random(3000, 8);
  {
    host::QPtr<IQzStream> source(host::CreateMemoryStreamRead(data));
    host::MemoryXferBytes* bytes = nullptr;
    host::QPtr<IQzStream> sink(host::CreateMemoryStreamWrite(&bytes));
    // With room for only 100 bytes the very first 1024-byte write comes up short, and that has to
    // end the copy with a failure.
    bytes->SetWriteCap(100);
    EXPECT_FALSE(PackageUtils()->CopyStream(source.get(), sink.get()));
    // The position tells how far the copy went: 1024 means one block was read and no second one
    // after the short write, where ignoring the shortfall would have left it at 3000.
    EXPECT_EQ(source->Seek(0, kSeekFromCurrent), 1024) << "it stops after the first block";
    EXPECT_EQ(bytes->Bytes(), data.substr(0, 100));
  }
  {
    host::MemoryXferBytes* in = nullptr;
    host::QPtr<IQzStream> source(host::CreateMemoryStreamRead(data, &in));
    // The first block of 1024 bytes arrives whole and the second breaks off after 476. Those 476
    // are still written, so the sink holds 1500 bytes, but the result must be false, or a
    // truncated copy would pass for a complete one.
    in->FailReadsAfter(1500);
    host::MemoryXferBytes* bytes = nullptr;
    host::QPtr<IQzStream> sink(host::CreateMemoryStreamWrite(&bytes));
    EXPECT_FALSE(PackageUtils()->CopyStream(source.get(), sink.get())) << "a failed read is no end";
    EXPECT_EQ(bytes->Bytes(), data.substr(0, 1500));
  }
  // This time the pointer watches a read stream, so that the check below can show its text
  // survived being passed as the sink.
  host::MemoryXferBytes* bytes = nullptr;
  host::QPtr<IQzStream> source(host::CreateMemoryStreamRead(data));
  host::QPtr<IQzStream> other(host::CreateMemoryStreamRead("other", &bytes));
  host::QPtr<IQzStream> sink(host::CreateMemoryStreamWrite());
  EXPECT_FALSE(PackageUtils()->CopyStream(nullptr, sink.get()));
  EXPECT_FALSE(PackageUtils()->CopyStream(source.get(), nullptr));
  EXPECT_FALSE(PackageUtils()->CopyStream(source.get(), other.get())) << "a read stream takes no bytes";
  EXPECT_FALSE(PackageUtils()->CopyStream(sink.get(), sink.get()));
  EXPECT_EQ(bytes->Bytes(), "other");
  // Still at the start: the calls refused for a null sink and for a sink of the wrong direction
  // consumed nothing, so both ends are checked before the first read.
  EXPECT_EQ(source->Seek(0, kSeekFromCurrent), 0);
}

TEST_F(ZEBPackageUtilsTest, FileStreamsReadAndWriteTruncating) {
  const fs::path file = dir() / "a file.txt";
  {
    // Each writer lives in its own block so that its reference is dropped before the same file is
    // opened again.
    host::QPtr<IQzStream> writer(PackageUtils()->OpenFileStream(FileURI(file), zeb::kFileStreamWrite));
    ASSERT_TRUE(writer);
    EXPECT_TRUE(writer->IsWriting());
    EXPECT_TRUE(WriteAll(writer.get(), "a long first text"));
  }
  {
    // The extra bit beside the write flag must change nothing. Opening has to truncate: written
    // over the 17 characters from before, "short" would otherwise read back as "shortg first
    // text".
    host::QPtr<IQzStream> writer(PackageUtils()->OpenFileStream(FileURI(file), zeb::kFileStreamWrite | 8));
    EXPECT_TRUE(WriteAll(writer.get(), "short"));
  }
  EXPECT_EQ(testsupport::ReadFile(file), "short") << "no old tail stays behind";
  host::QPtr<IQzStream> reader(PackageUtils()->OpenFileStream(FileURI(file), zeb::kFileStreamRead));
  ASSERT_TRUE(reader);
  EXPECT_TRUE(reader->IsReading());
  EXPECT_EQ(ReadAll(reader.get()), "short");
  EXPECT_EQ(PackageUtils()->OpenFileStream(URI("http://example.org/a.txt"), zeb::kFileStreamRead), nullptr);
  EXPECT_EQ(PackageUtils()->OpenFileStream(FileURI(dir() / "missing.txt"), zeb::kFileStreamRead), nullptr);
  // A failed open for reading must not leave an empty file behind.
  EXPECT_FALSE(fs::exists(dir() / "missing.txt"));

  // The expected time is read straight from the file, so the service is compared with the file
  // system and not with itself.
  uint64_t expected = 0;
  ASSERT_TRUE(File(file).GetTqFile().GetAttribute(vendra::tqs::TqTimeAttribute::kModified, expected));
  EXPECT_EQ(PackageUtils()->GetModificationTime(FileURI(file)), expected);
  // Zero stands for "no time": a missing file and a URI that names no local file both give it,
  // with no separate error to tell them apart.
  EXPECT_EQ(PackageUtils()->GetModificationTime(FileURI(dir() / "missing.txt")), 0u);
  EXPECT_EQ(PackageUtils()->GetModificationTime(URI("http://example.org/a.txt")), 0u);
}

TEST_F(ZEBPackageUtilsTest, TheManifestPathAndTheCachesAnswer) {
  // The path starts with other content to show that the call replaces it; the comparison of
  // addresses shows that the caller's own object comes back, not a copy.
  FVPath path(WideString(u"before"));
  EXPECT_EQ(&PackageUtils()->GetManifestPath(path), &path);
  EXPECT_EQ(path, Path(u"Manifest.fvjb"));

  const fs::path package = dir() / "Bags" / "Edit Me.zip";
  EXPECT_FALSE(PackageUtils()->IsJobBagOpenForEdit(FileURI(package)));
  zeblib::JobBagCacheManager* cache = zeblib::JobBagCacheManager::GetInstance();
  zeblib::URI registered;
  ASSERT_TRUE(zeb::ToLib(FileURI(package), registered));
  // The entry goes directly into the cache singleton, so the answer turning from false to true
  // shows that the service asks this same instance.
  ASSERT_TRUE(cache->AddOpenJobBag(registered, File(dir() / "local")).IsOk());
  EXPECT_TRUE(PackageUtils()->IsJobBagOpenForEdit(FileURI(package)));
  // The lookup ignores case in folder and file name alike. The test creates none of these
  // packages, so the match rests on the URI and not on a file being there.
  EXPECT_TRUE(PackageUtils()->IsJobBagOpenForEdit(FileURI(dir() / "BAGS" / "edit me.ZIP")));
  EXPECT_FALSE(PackageUtils()->IsJobBagOpenForEdit(FileURI(dir() / "Bags" / "Other.zip")));
}

class ZEBExporterTest : public zebtest::ZEBHostTest {
 protected:
  // Adds one file and writes its whole text. The order of the conditions matters: the stream is
  // written only after AddFile succeeded and handed one back. The stream stays open in the
  // caller's variable, so that the next AddFile can finish it or the caller can release it.
  static bool AddText(IZEBPackageUtils::Packager& packager, const char16_t* id, const char16_t* path,
                      const std::string& text, IQzStream*& stream) {
    return packager.AddFile(WideString(id), Path(path), WideString(u"cat"), kTrue, kTrue, stream) && stream &&
           WriteAll(stream, text);
  }
};

TEST_F(ZEBExporterTest, AnExportWithANestedJobBagIsAZipThatTheWorldReads) {
  const fs::path file = dir() / "export.zip";
  ZEBSmartPtr<IZEBPackageUtils::Exporter> exporter;
  EXPECT_EQ(&PackageUtils()->CreateExporter(exporter), &exporter);
  ASSERT_TRUE(exporter);
  IZEBPackageUtils::ExportOptions options;
  options.ucf = kTrue;
  ASSERT_TRUE(exporter->Begin(FileURI(file), options));

  IQzStream* stream = nullptr;
  ASSERT_TRUE(AddText(*exporter, u"a1", u"assets/a1.txt", "first asset", stream));
  // The stream handed back is finished and replaced by the next one.
  ASSERT_TRUE(AddText(*exporter, u"a2", u"assets/a2.txt", "second asset", stream));
  // No further AddFile on this packager takes the last stream over, so it is released by hand. The
  // variable is then cleared, because AddFile receives it by reference and would otherwise be
  // given a pointer that is no longer held.
  stream->Release();
  stream = nullptr;
  // The manifest's own path is refused as an asset, since the exporter writes an entry of that
  // name itself.
  EXPECT_FALSE(exporter->AddFile(u"m", Path(u"Manifest.fvjb"), u"", kTrue, kFalse, stream));
  EXPECT_EQ(stream, nullptr);

  ZEBSmartPtr<IZEBPackageUtils::Packager> nested;
  ASSERT_TRUE(exporter->AddNestedJobBag(u"resources", Path(u"resources/resources.fvrs"), u"", kTrue, nested));
  ASSERT_TRUE(nested);
  ASSERT_TRUE(AddText(*nested, u"s", u"resources/swatches.fvds", "<swatches/>", stream));
  stream->Release();
  stream = nullptr;
  // The nested job bag ends first: its finished archive is an entry of the outer one, which can
  // only be completed afterwards.
  EXPECT_TRUE(nested->End(kTrue));
  EXPECT_TRUE(exporter->End(kTrue));

  std::string out;
  EXPECT_EQ(testsupport::RunCommand("unzip -tqq '" + file.string() + "'", &out), 0) << out;
  // A failed Python assertion makes the exit code nonzero and leaves its message in the output
  // shown on failure. The nested job bag must be stored uncompressed, and its bytes must open as a
  // zip with a manifest of its own.
  EXPECT_EQ(Python("import io, sys, zipfile\n"
                   "z = zipfile.ZipFile(sys.argv[1])\n"
                   "assert z.testzip() is None\n"
                   "assert z.read('assets/a1.txt') == b'first asset'\n"
                   "m = z.read('Manifest.fvjb').decode()\n"
                   "assert 'a1.txt' in m and 'a2.txt' in m and 'resources.fvrs' in m, m\n"
                   "info = z.getinfo('resources/resources.fvrs')\n"
                   "assert info.compress_type == zipfile.ZIP_STORED\n"
                   "inner = zipfile.ZipFile(io.BytesIO(z.read(info)))\n"
                   "assert inner.read('resources/swatches.fvds') == b'<swatches/>'\n"
                   "assert 'swatches.fvds' in inner.read('Manifest.fvjb').decode()",
                   file, &out),
            0)
      << out;

  host::QPtr<IJobBag> jobBag(PackageUtils()->OpenJobBag(FileURI(file), kFalse, kFalse));
  ASSERT_TRUE(jobBag);
  // Two text files and the nested job bag make three assets; swatches.fvds belongs to the inner
  // one and is not counted. Indexes start at zero, so the nested job bag, added last, is at 2.
  EXPECT_EQ(jobBag->GetAssetCount(), 3u);
  WideString id;
  WideString reference;
  ASSERT_TRUE(jobBag->GetAsset(2, id, reference, nullptr));
  EXPECT_EQ(id, WideString(u"resources"));
  EXPECT_EQ(reference, WideString(u"resources/resources.fvrs"));
}

TEST_F(ZEBExporterTest, NothingIsWrittenBeforeBeginOrByAnEndWithoutCommit) {
  ZEBSmartPtr<IZEBPackageUtils::Exporter> exporter;
  PackageUtils()->CreateExporter(exporter);
  ASSERT_TRUE(exporter);
  IQzStream* stream = nullptr;
  EXPECT_FALSE(exporter->AddFile(u"a", Path(u"assets/a.txt"), u"", kTrue, kTrue, stream));
  EXPECT_EQ(stream, nullptr);

  const fs::path manifest = dir() / "folder" / "Manifest.fvjb";
  fs::create_directories(manifest.parent_path());
  ASSERT_TRUE(exporter->Begin(FileURI(manifest), {}));
  ASSERT_TRUE(AddText(*exporter, u"a", u"assets/a.txt", "text", stream));
  stream->Release();
  // Ending without a commit is itself a success; what it leaves out is the manifest, which must
  // not appear even though a file was added.
  EXPECT_TRUE(exporter->End(kFalse));
  EXPECT_FALSE(fs::exists(manifest));
  EXPECT_FALSE(exporter->Begin(URI("http://example.org/x.zip"), {}));
}

}  // namespace
