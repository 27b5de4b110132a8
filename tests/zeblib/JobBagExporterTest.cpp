// The job-bag exporter: folder and ZIP exports checked from outside, nested
// job bags that are complete archives in both forms, and the order and error
// rules of its calls.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/zeblib/ExplodeTestSupport.h"
#include "tests/zeblib/JobBagTestSupport.h"
#include "zeblib/JobBag.h"
#include "zeblib/JobBagExporter.h"

namespace zeblib {

using vendra::tqs::TqString;

namespace {

namespace fs = std::filesystem;
using testsupport::Assets;
using testsupport::EntryPath;
using testsupport::FileURI;
using testsupport::ListTree;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::Text;
using Tree = std::map<std::string, std::string>;

// Also checks that the call before it really handed out a stream. A failure here ends only this
// helper, not the test that called it.
void Write(const SmartPtr<OutputStream>& stream, const std::string& data) {
  ASSERT_TRUE(stream);
  ASSERT_EQ(stream->Write(data.data(), static_cast<uint32_t>(data.size())), data.size());
}

// Checks an archive as other tools see it: `unzip -t`, then Python prints
// each entry as "name method", checks that every local header agrees
// with the central directory, and lists a nested archive's entries the same
// way, indented.
const char kInspect[] = R"PY(
import io, struct, sys, zipfile
def show(data, indent):
    z = zipfile.ZipFile(io.BytesIO(data))
    assert z.testzip() is None
    for i in z.infolist():
        sig, _, flags, method, _, _, crc, csize, usize = struct.unpack('<IHHHHHIII', data[i.header_offset:i.header_offset + 26])
        assert sig == 0x04034b50
        if not flags & 8:
            assert (crc, csize, usize) == (i.CRC, i.compress_size, i.file_size), i.filename
        print(indent + '%s %d' % (i.filename, i.compress_type))
        body = z.read(i)
        if body[:2] == b'PK':
            show(body, indent + '  ')
show(open(sys.argv[1], 'rb').read(), '')
)PY";

// Returns the Python listing, one line per entry, for comparison with an exact text. The order of
// lines is the order of the central directory.
std::string Inspect(const fs::path& archive) {
  std::string out;
  EXPECT_EQ(RunCommand("unzip -tqq '" + archive.string() + "'", &out), 0) << out;
  // The script lies beside the archive for a moment and is removed again, so that a later listing
  // of that folder shows only what the export left.
  fs::path script = archive.parent_path() / "inspect.py";
  testsupport::WriteFile(script, kInspect);
  // Error output is joined in, so a failed assertion in the script appears in the test's message.
  EXPECT_EQ(RunCommand("python3 '" + script.string() + "' '" + archive.string() + "' 2>&1", &out), 0) << out;
  fs::remove(script);
  return out;
}

// The sample is shared by the folder and the ZIP test, so both forms are checked against the same
// input.
class JobBagExporterTest : public testsupport::TempDirTest {
 protected:
  // Writes the same small job bag, with a nested one, in either form.
  void ExportSample(const URI& destination, bool ucf) {
    SmartPtr<JobBagExporter> exporter = JobBagExporter::Create();
    ExportOptions options{ucf, TqString("application/x-test-jobbag")};
    ASSERT_EQ(exporter->Begin(destination, options), kResultOk);
    SmartPtr<OutputStream> stream;
    // The first flag asks for compression and the second for a place in the manifest. The ZIP
    // listing shows it: this entry has method 8, while b.txt, with false, has method 0.
    ASSERT_EQ(exporter->AddFile("a", EntryPath("assets/a.png"), "pictures", true, true, stream), kResultOk);
    Write(stream, std::string(3000, 'a'));
    // The stream must be let go before the next entry is added; an exporter whose last stream is
    // still held refuses with kResultFailed.
    stream.Reset();
    ASSERT_EQ(exporter->AddFile("b", EntryPath("b.txt"), "", false, true, stream), kResultOk);
    Write(stream, "bee");
    stream.Reset();
    // Written but not registered, so it needs no id. The file is exported, yet it does not appear
    // among the assets of the opened job bag.
    ASSERT_EQ(exporter->AddFile("", EntryPath("notes.txt"), "", true, false, stream), kResultOk);
    Write(stream, "unregistered");
    stream.Reset();
    SmartPtr<JobBagPackager> nested;
    ASSERT_EQ(exporter->AddNestedJobBag("r", EntryPath("resources/resources.fvrs"), "", true, nested), kResultOk);
    ASSERT_EQ(nested->AddFile("s", EntryPath("swatches.fvds"), "", true, true, stream), kResultOk);
    Write(stream, std::string(2000, 's'));
    stream.Reset();
    // The nested job bag must be ended before the outer one goes on, as its archive is one entry
    // of the outer export.
    ASSERT_EQ(nested->End(true), kResultOk);
    nested.Reset();
    ASSERT_EQ(exporter->End(true), kResultOk);
  }
};

TEST_F(JobBagExporterTest, FolderExportNamesTheManifestAfterTheDestination) {
  fs::path out = dir() / "out";
  ExportSample(FileURI(out / "job.fvjb"), false);
  Tree tree = ListTree(out);
  // The manifest takes the name of the destination, job.fvjb, so no file with the default name may
  // appear beside it.
  EXPECT_EQ(tree.count("Manifest.fvjb"), 0u);
  EXPECT_EQ(tree["assets/a.png"], std::string(3000, 'a'));
  EXPECT_EQ(tree["b.txt"], "bee");
  EXPECT_EQ(tree["notes.txt"], "unregistered");
  // Even in a folder export the nested job bag is a ZIP archive. Its own manifest has the default
  // name, whatever the outer one is called.
  EXPECT_EQ(Inspect(out / "resources" / "resources.fvrs"), "mimetype 0\nswatches.fvds 8\nManifest.fvjb 8\n");
  SmartPtr<JobBag> exported = JobBag::Open(FileURI(out / "job.fvjb"), 0);
  ASSERT_TRUE(exported);
  // Opening the result shows the manifest's view: id, path and, in brackets, the category.
  // notes.txt is missing because it was not registered.
  EXPECT_EQ(Assets(*exported),
            (std::vector<std::string>{"a=assets/a.png[pictures]", "b=b.txt[]", "r=resources/resources.fvrs[]"}));
}

TEST_F(JobBagExporterTest, ZipExportPassesOutsideToolsWithACompleteNestedArchive) {
  fs::path archive = dir() / "out" / "job.zip";
  ExportSample(FileURI(archive), true);
  // Method 0 is stored and 8 is deflated. The mimetype entry comes first and uncompressed, and the
  // manifest last. The nested archive is stored as a whole, while its own entries, shown indented,
  // are compressed inside it.
  EXPECT_EQ(Inspect(archive),
            "mimetype 0\nassets/a.png 8\nb.txt 0\nnotes.txt 8\nresources/resources.fvrs 0\n"
            "  mimetype 0\n  swatches.fvds 8\n  Manifest.fvjb 8\nManifest.fvjb 8\n");
  std::string mime;
  ASSERT_EQ(RunCommand("unzip -p '" + archive.string() + "' mimetype", &mime), 0);
  EXPECT_EQ(mime, "application/x-test-jobbag");
  EXPECT_EQ(ListTree(dir() / "out").size(), 1u) << "no temporary file is left beside it";
}

TEST_F(JobBagExporterTest, CallsOutOfOrderAndBadEntriesAsATable) {
  fs::path out = dir() / "out";
  SmartPtr<JobBagExporter> exporter = JobBagExporter::Create();
  SmartPtr<OutputStream> stream;
  SmartPtr<JobBagPackager> nested;
  // Before Begin nothing may be added or ended, and each call says so with the same result.
  EXPECT_EQ(exporter->AddFile("a", EntryPath("a.txt"), "", true, true, stream), kResultNotUpdating);
  EXPECT_EQ(exporter->AddNestedJobBag("n", EntryPath("n.zip"), "", true, nested), kResultNotUpdating);
  EXPECT_EQ(exporter->End(true), kResultNotUpdating);
  ASSERT_EQ(exporter->Begin(FileURI(out / "job.fvjb"), ExportOptions{}), kResultOk);
  EXPECT_EQ(exporter->Begin(FileURI(out / "job.fvjb"), ExportOptions{}), kResultAlreadyUpdating);

  // Both the default manifest name and this export's own name are reserved, in any case. The rest
  // climb out of the folder, contain a dot segment, are absolute, end in a dot, hold a control
  // character or are empty.
  for (const char* path : {"Manifest.fvjb", "manifest.FVJB", "JOB.fvjb", "../up.txt", "a/../../up.txt", "a/./b",
                           "/abs.txt", "dot.", "ctl\x01.txt", ""}) {
    EXPECT_EQ(exporter->AddFile("x", vendra::tqs::TqPath(vendra::tqs::UTF8ToTqString(path), vendra::tqs::kTqPathSlash),
                                "", true, true, stream),
              kResultInvalidArgument)
        << path;
    EXPECT_FALSE(stream) << path;
  }
  ASSERT_EQ(exporter->AddFile("a", EntryPath("a.txt"), "", true, true, stream), kResultOk);
  // A second reference keeps the stream alive, whatever the next call does with the variable
  // passed to it.
  SmartPtr<OutputStream> held = stream;
  EXPECT_EQ(exporter->AddFile("b", EntryPath("b.txt"), "", true, true, stream), kResultFailed)
      << "the last stream is still held";
  held.Reset();
  stream.Reset();
  // Unlike the other refusals, a repeated id still hands out a stream. The file is written to
  // dup.txt, but the manifest keeps only the first "a", so the result must not be taken to mean
  // that nothing was added.
  EXPECT_EQ(exporter->AddFile("a", EntryPath("dup.txt"), "", true, true, stream), kResultDuplicateId);
  Write(stream, "still written");
  stream.Reset();
  ASSERT_EQ(exporter->AddNestedJobBag("n", EntryPath("n.zip"), "", true, nested), kResultOk);
  EXPECT_EQ(exporter->AddFile("c", EntryPath("c.txt"), "", true, true, stream), kResultFailed)
      << "the nested job bag is not ended";
  // Discarding the nested job bag frees the exporter for further calls but does not take back its
  // entry: "n" stays registered with an empty file.
  EXPECT_EQ(nested->End(false), kResultOk);
  nested.Reset();
  ASSERT_EQ(exporter->End(true), kResultOk);
  EXPECT_EQ(ReadFile(out / "dup.txt"), "still written");
  EXPECT_EQ(ReadFile(out / "n.zip"), "") << "a discarded nested job bag leaves its entry empty";
  // The exports' temporary files must be gone once the export has ended.
  EXPECT_EQ(ListTree(dir() / "tmp").size(), 0u);
  SmartPtr<JobBag> exported = JobBag::Open(FileURI(out / "job.fvjb"), 0);
  ASSERT_TRUE(exported);
  EXPECT_EQ(Assets(*exported), (std::vector<std::string>{"a=a.txt[]", "n=n.zip[]"}));
  EXPECT_EQ(exporter->End(true), kResultNotUpdating);
}

// A second path that differs from one added before only in case (or whose
// folder does) is refused in both forms: the job bag would list an asset
// that every lookup resolves to the other file.
TEST_F(JobBagExporterTest, APathThatDiffersOnlyInCaseFromOneAddedIsRefused) {
  for (bool zip : {false, true}) {
    SCOPED_TRACE(zip ? "ZIP" : "folder");
    const fs::path out = dir() / (zip ? "zip" : "folder");
    const URI destination = FileURI(zip ? out / "job.zip" : out / "Manifest.fvjb");
    SmartPtr<JobBagExporter> exporter = JobBagExporter::Create();
    SmartPtr<OutputStream> stream;
    ASSERT_EQ(exporter->Begin(destination, ExportOptions{zip, TqString()}), kResultOk);
    ASSERT_EQ(exporter->AddFile("A", EntryPath("assets/A.txt"), "", true, true, stream), kResultOk);
    Write(stream, "upper");
    stream.Reset();
    ASSERT_EQ(exporter->AddFile("x", EntryPath("assets/Dir/x.txt"), "", true, true, stream), kResultOk);
    Write(stream, "x");
    stream.Reset();
    // In turn: a file that differs only in case, the very same path again, and a folder in another
    // case at the first and at the second level.
    for (const char* path : {"assets/a.txt", "assets/A.txt", "Assets/b.txt", "assets/dir/y.txt"}) {
      EXPECT_EQ(exporter->AddFile(path, EntryPath(path), "", true, true, stream), kResultInvalidArgument) << path;
      EXPECT_FALSE(stream) << path;
    }
    // The same folder in its first spelling is still accepted, so the refusals above neither end
    // the export nor block the folder.
    ASSERT_EQ(exporter->AddFile("y", EntryPath("assets/Dir/y.txt"), "", true, true, stream), kResultOk);
    stream.Reset();
    ASSERT_EQ(exporter->End(true), kResultOk);
    SmartPtr<JobBag> exported = JobBag::Open(destination, 0);
    ASSERT_TRUE(exported);
    EXPECT_EQ(Assets(*exported),
              (std::vector<std::string>{"A=assets/A.txt[]", "x=assets/Dir/x.txt[]", "y=assets/Dir/y.txt[]"}));
  }
}

// One exporter object runs through all these exports, which also shows that End makes it ready for
// another Begin, whether it succeeded or not.
TEST_F(JobBagExporterTest, DiscardedOrFailedExportsLeaveNoArchive) {
  fs::path out = dir() / "out";
  SmartPtr<JobBagExporter> exporter = JobBagExporter::Create();
  SmartPtr<OutputStream> stream;
  ASSERT_EQ(exporter->Begin(FileURI(out / "job.fvjb"), ExportOptions{}), kResultOk);
  ASSERT_EQ(exporter->AddFile("a", EntryPath("a.txt"), "", true, true, stream), kResultOk);
  stream.Reset();
  // Without a commit the manifest is not written, but files already placed in the folder stay
  // there.
  EXPECT_EQ(exporter->End(false), kResultOk);
  EXPECT_TRUE(fs::exists(out / "a.txt")) << "a folder export lands entry by entry";
  EXPECT_FALSE(fs::exists(out / "job.fvjb"));

  ExportOptions zip{true, TqString()};
  ASSERT_EQ(exporter->Begin(FileURI(out / "discarded.zip"), zip), kResultOk);
  ASSERT_EQ(exporter->AddFile("a", EntryPath("a.txt"), "", true, true, stream), kResultOk);
  stream.Reset();
  EXPECT_EQ(exporter->End(false), kResultOk);
  // An archive appears under its final name only after a successful End(true), so a discarded one
  // never shows.
  EXPECT_FALSE(fs::exists(out / "discarded.zip"));

  // A folder stands where the archive must go: the move fails at the end.
  fs::create_directories(out / "blocked.zip" / "x");
  ASSERT_EQ(exporter->Begin(FileURI(out / "blocked.zip"), zip), kResultOk);
  EXPECT_EQ(exporter->End(true), kResultFailed);
  EXPECT_TRUE(fs::is_directory(out / "blocked.zip" / "x"));
  // The full listing also proves that the archive which could not be moved is not left under
  // another name.
  EXPECT_EQ(ListTree(out), (Tree{{"a.txt", ""}, {"blocked.zip", "<dir>"}, {"blocked.zip/x", "<dir>"}}));

  // A failed Begin still counts as begun until End.
  EXPECT_NE(exporter->Begin(URI("http://example.com/job.fvjb"), ExportOptions{}), kResultOk);
  EXPECT_EQ(exporter->AddFile("a", EntryPath("a.txt"), "", true, true, stream), kResultNotUpdating);
  EXPECT_EQ(exporter->Begin(FileURI(out / "job.fvjb"), ExportOptions{}), kResultAlreadyUpdating);
  // End reports the failure of the Begin before it and closes that export all the same, so the
  // next Begin succeeds.
  EXPECT_EQ(exporter->End(true), kResultNoStream);
  EXPECT_EQ(exporter->Begin(FileURI(out / "job.fvjb"), ExportOptions{}), kResultOk);
  EXPECT_EQ(exporter->End(true), kResultOk);
  EXPECT_TRUE(fs::exists(out / "job.fvjb"));
}

// A folder export over a job bag already in the folder: a manifest that
// cannot be written whole (a full disk) fails the export and leaves the one
// that was there as it was.
TEST_F(JobBagExporterTest, AFolderExportThatCannotFinishItsManifestKeepsTheOldOne) {
  const fs::path bag = dir() / "bag";
  // The padding makes the old manifest longer than the limit of 100 bytes set below, so it could
  // not be written again under that limit, and any change to it would show.
  const std::string old = testsupport::ManifestText({{"a", "a.txt"}}) + std::string(400, ' ');
  testsupport::WriteFile(bag / "Manifest.fvjb", old);
  SmartPtr<JobBagExporter> exporter = JobBagExporter::Create();
  ASSERT_EQ(exporter->Begin(FileURI(bag / "Manifest.fvjb"), ExportOptions{}), kResultOk);
  SmartPtr<OutputStream> stream;
  ASSERT_EQ(exporter->AddFile("b", EntryPath("b.txt"), "", true, true, stream), kResultOk);
  stream.Reset();
  Result ended;
  {
    // The limit covers only End, where the manifest is written. It is set after b.txt was added
    // and is gone again before the checks.
    testsupport::FileSizeLimit full(100);
    ended = exporter->End(true);
  }
  EXPECT_TRUE(ended.Failed());
  // The new file stays, as in any folder export that is not completed; only the manifest is
  // protected from a half-finished write.
  EXPECT_EQ(ListTree(bag), (Tree{{"Manifest.fvjb", old}, {"b.txt", ""}}));

  // One spelled in another case is refused, not joined by a second manifest.
  fs::rename(bag / "Manifest.fvjb", bag / "manifest.fvjb");
  ASSERT_EQ(exporter->Begin(FileURI(bag / "Manifest.fvjb"), ExportOptions{}), kResultOk);
  // Begin accepts the destination, and the clash with manifest.fvjb is reported only here, when
  // the manifest is to be written. The old file keeps its spelling and its content.
  EXPECT_EQ(exporter->End(true), kResultNoStream);
  EXPECT_EQ(ListTree(bag), (Tree{{"manifest.fvjb", old}, {"b.txt", ""}}));
}

}  // namespace
}  // namespace zeblib
