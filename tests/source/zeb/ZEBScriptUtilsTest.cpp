// The script utilities over job bags on disk: opening one for a script,
// adding and removing files (relative ones included), packaging, expanding,
// and the questions about files.
#include "source/components/zeb/ZEBScriptUtils.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Assert.h"
#include "platform/host/Commands.h"
#include "platform/host/Document.h"
#include "platform/host/FileData.h"
#include "platform/host/Script.h"
#include "source/components/zeb/IZEBScriptUtils.h"
#include "tests/source/zeb/JobBagTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Runs the script utilities on real job bag folders and packages, and checks both the returned
// code and what is left on disk. OpenForScript goes through the manifest and the script object, as
// a script would; Opened takes a package directly. The two routes differ in one way that matters:
// OpenJobBag leaves the object knowing its file, while a directly opened package has no file data
// until SetFileData supplies it, and expanding needs that. Success codes do not always mean that
// something changed, so the tests count assets and look for files as well.
class ZEBScriptUtilsTest : public zebtest::HostJobBagTest {
 protected:
  static host::QPtr<IZEBScriptUtils> Utils() {
    return host::QPtr<IZEBScriptUtils>(static_cast<IZEBScriptUtils*>(UtilsBoss::QueryUtils(IID_IZEBSCRIPTUTILS)));
  }
  // Gives access to methods that the tests call on the class and not through the interface. The
  // reference owns nothing, so the caller must keep its QPtr to the utilities while using it.
  static ZEBScriptUtils& Impl(IZEBScriptUtils* utils) { return *dynamic_cast<ZEBScriptUtils*>(utils); }

  // The job bag of a folder, opened through its manifest as a script opens it.
  host::QPtr<IJobBag> OpenForScript(const fs::path& manifest) {
    // OpenJobBag hands back a reference that the caller must release, and the local QPtr takes it
    // over. The returned QPtr holds the object through another interface, so the job bag stays
    // alive when the script pointer is let go.
    IScript* script = nullptr;
    EXPECT_EQ(Utils()->OpenJobBag(nullptr, File(manifest), script), kSuccess);
    host::QPtr<IScript> held(script);
    return host::QPtr<IJobBag>(held.get(), IID_IJOBBAG);
  }

  // The assertion returns from this helper alone; the calling test carries on, and its next
  // expectation then runs on an object without the file.
  static void SetFileData(IQzUnknown* object, const fs::path& file) {
    host::QPtr<IFileData> data(object, IID_IFILEDATA);
    ASSERT_TRUE(data);
    data->SetFile(File(file));
  }
};

TEST_F(ZEBScriptUtilsTest, OpeningGivesTheScriptObjectWithItsFileOrTheOpenError) {
  const fs::path manifest = MakeFolderBag(dir() / "bag");
  host::QPtr<IZEBScriptUtils> utils = Utils();
  ASSERT_TRUE(utils);
  host::Document document;
  IScript* script = nullptr;
  host::QPtr<IScript> previous(document.Root().get(), IID_ISCRIPT);
  // The variable goes into the call non-null and with a reference of its own. Whatever becomes of
  // that reference, "previous" still holds the document's script object. The type check further
  // down shows that the pointer was really replaced.
  previous->AddRef();
  script = previous.get();
  ASSERT_EQ(utils->OpenJobBag(nullptr, File(manifest), script), kSuccess);
  host::QPtr<IScript> opened(script);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->GetObjectType(), FourCC("ZEBo"));
  host::QPtr<IFileData> data(opened.get(), IID_IFILEDATA);
  EXPECT_EQ(data->GetFile(), File(manifest));
  EXPECT_TRUE(host::QPtr<IJobBag>(opened.get(), IID_IJOBBAG));

  testsupport::WriteFile(dir() / "text.fvjb", "not a manifest");
  // A missing file and a file with the wrong content give the same error, and in both cases the
  // script pointer stays null.
  for (const fs::path& file : {dir() / "missing" / "Manifest.fvjb", dir() / "text.fvjb"}) {
    IScript* none = nullptr;
    EXPECT_EQ(utils->OpenJobBag(nullptr, File(file), none), kZEBCannotOpenJobBagError) << file;
    EXPECT_EQ(none, nullptr) << file;
  }
}

// A session whose job bags carry no script object: the job bag opens, but
// a script cannot hold it.
TEST_F(ZEBScriptUtilsTest, AJobBagWithoutAScriptObjectDoesNotOpenForAScript) {
  const fs::path manifest = MakeFolderBag(dir() / "bag");
  // The class declarations have to be changed before the plug-in's factories are loaded, so the
  // running session is ended and a new one is set up step by step.
  host::EndSession();
  ASSERT_TRUE(host::StartSession());
  std::vector<host::ClassDeclaration> declarations = zeb::BossDeclarations();
  for (host::ClassDeclaration& declaration : declarations) {
    if (declaration.id != kJobBagBoss) continue;
    // The script interface and the script label go, while the other parts of the job bag class
    // stay. That keeps the open itself working and leaves the missing script object as the reason
    // for the error.
    std::erase_if(declaration.parts, [](const host::InterfaceImplementation& part) {
      return part.iid == IID_ISCRIPT || part.iid == IID_ISCRIPTLABEL;
    });
  }
  host::DeclareClasses(declarations);
  zeb::ThePlugIn().LoadFactories(zebtest::kPluginID, GetExecutionContextSession());
  // Cleared so that the message looked for below must come from this open and not from the session
  // set-up.
  host::AssertLog::Clear();
  IScript* script = nullptr;
  EXPECT_EQ(Utils()->OpenJobBag(nullptr, File(manifest), script), kZEBCannotOpenJobBagError);
  EXPECT_EQ(script, nullptr);
  EXPECT_TRUE(host::AssertLog::Contains("The job bag object is missing an IScript interface."));
}

TEST_F(ZEBScriptUtilsTest, FilesAreAddedOnceAndRemovedOnlyWhenListedAndInside) {
  const fs::path folder = dir() / "bag";
  const fs::path manifest = MakeFolderBag(folder);
  host::QPtr<IJobBag> jobBag = OpenForScript(manifest);
  ASSERT_TRUE(jobBag);
  host::QPtr<IZEBScriptUtils> utils = Utils();
  const fs::path outside = OutsideFile("outside.txt", "outside bytes");
  testsupport::WriteFile(folder / "inside.txt", "inside bytes");
  testsupport::WriteFile(folder / "unlisted.txt", "unlisted");
  // The count is 3 after the first two adds and 4 once inside.txt is listed. It stays at 4 through
  // the repeated and refused calls, and ends at 2 when inside.txt and the outside file have lost
  // their assets.
  const auto listed = [&] { return AssetIds(*jobBag.get()).size(); };

  // Copied in when asked, listed by where it is when not.
  uint32_t index = 99;
  ASSERT_EQ(utils->AddFile(jobBag.get(), File(OutsideFile("copied.txt", "copy me")), kTrue, nullptr), kSuccess);
  EXPECT_EQ(testsupport::ReadFile(folder / "copied.txt"), "copy me");
  ASSERT_EQ(utils->AddFile(jobBag.get(), File(outside), kFalse, &index), kSuccess);
  EXPECT_EQ(listed(), 3u);
  // A second add of a listed file must change nothing. The manifest stays the same byte for byte,
  // and although a copy is asked for this time, none appears in the folder.
  const std::string manifestBytes = testsupport::ReadFile(manifest);
  uint32_t again = 98;
  EXPECT_EQ(utils->AddFile(jobBag.get(), File(outside), kTrue, &again), kSuccess) << "listed already";
  EXPECT_EQ(again, index);
  EXPECT_EQ(testsupport::ReadFile(manifest), manifestBytes);
  EXPECT_FALSE(fs::exists(folder / "outside.txt"));

  // Counts the entries directly in the folder; a default-constructed iterator marks the end. A
  // copy made under another name would raise the number even if inside.txt looked untouched.
  const size_t filesBefore = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
  EXPECT_EQ(utils->AddFile(jobBag.get(), File(folder / "inside.txt"), kTrue, nullptr), kSuccess);
  EXPECT_EQ(listed(), 4u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), filesBefore)
      << "a file inside is not copied";
  EXPECT_EQ(utils->AddFile(jobBag.get(), FVFile::FromUTF8("inside.txt"), kFalse, &again), kSuccess);
  EXPECT_EQ(listed(), 4u) << "the relative form names the same file";

  host::AssertLog::Clear();
  EXPECT_EQ(utils->AddFile(jobBag.get(), File(folder / "missing.txt"), kFalse, nullptr), kZEBCannotAddFileError);
  EXPECT_TRUE(host::AssertLog::Contains("The file must exist to add it."));
  // A relative file is taken from the job bag's folder and may not climb out of it. The absolute
  // form of a file outside was accepted above, so the refusal concerns the relative path and not
  // the place.
  EXPECT_EQ(utils->AddFile(jobBag.get(), FVFile::FromUTF8("../outside/outside.txt"), kFalse, nullptr),
            kZEBCannotAddFileError);
  EXPECT_EQ(listed(), 4u);

  // Never deleted: a file that leads out, the manifest, an unlisted file.
  EXPECT_EQ(utils->RemoveFile(jobBag.get(), FVFile::FromUTF8("../outside/outside.txt")), kZEBCannotRemoveFileError);
  // Removing the manifest or an unlisted file answers success and yet deletes nothing. The return
  // code therefore does not tell whether a file is gone, and the existence checks below carry the
  // proof.
  EXPECT_EQ(utils->RemoveFile(jobBag.get(), FVFile::FromUTF8("Manifest.fvjb")), kSuccess);
  EXPECT_EQ(utils->RemoveFile(jobBag.get(), File(manifest)), kSuccess);
  EXPECT_EQ(utils->RemoveFile(jobBag.get(), File(folder / "unlisted.txt")), kSuccess);
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(manifest));
  EXPECT_TRUE(fs::exists(folder / "unlisted.txt"));
  EXPECT_EQ(listed(), 4u);

  // A listed file inside goes with its asset; one outside only loses its asset.
  EXPECT_EQ(utils->RemoveFile(jobBag.get(), FVFile::FromUTF8("inside.txt")), kSuccess);
  EXPECT_FALSE(fs::exists(folder / "inside.txt"));
  EXPECT_EQ(utils->RemoveFile(jobBag.get(), File(outside)), kSuccess);
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_EQ(listed(), 2u);
}

TEST_F(ZEBScriptUtilsTest, PackagingAndExpandingAnswerTheirErrors) {
  host::QPtr<IZEBScriptUtils> utils = Utils();
  const fs::path manifest = MakeFolderBag(dir() / "bag");
  host::QPtr<IJobBag> folderBag = OpenForScript(manifest);
  ASSERT_TRUE(folderBag);

  testsupport::WriteFile(dir() / "taken.ucf", "someone's file");
  // The existing file must also keep its content, so the refusal has to come before the target is
  // opened for writing.
  EXPECT_EQ(utils->PackageJobBag(folderBag.get(), File(dir() / "taken.ucf"), kFalse), kZEBTargetExistsError);
  EXPECT_EQ(testsupport::ReadFile(dir() / "taken.ucf"), "someone's file");
  const fs::path package = dir() / "packaged.fvjb";
  ASSERT_EQ(utils->PackageJobBag(folderBag.get(), File(package), kFalse), kSuccess);
  EXPECT_TRUE(fs::exists(package));

  host::QPtr<IJobBag> packaged = Opened(kJobBagOpenPackage, package);
  ASSERT_TRUE(packaged && packaged->IsPackaged());
  // An ordinary file on disk that a removal could reach. A packaged job bag has to refuse before
  // it touches anything, so the file must survive.
  testsupport::WriteFile(dir() / "photo.txt.keep", "x");
  EXPECT_EQ(utils->RemoveFile(packaged.get(), File(dir() / "photo.txt.keep")), kZEBJobBagIsPackagedError);
  EXPECT_TRUE(fs::exists(dir() / "photo.txt.keep"));

  EXPECT_EQ(utils->ExpandJobBag(packaged.get(), File(dir() / "out"), 0), kZEBNotAJobBagFileError) << "no file data";
  // The next calls correct one thing at a time. A file that is not a job bag gives the same error
  // as no file at all. With the right package set, the error moves on to the target folder, which
  // cannot be made because "plain" is a file.
  SetFileData(packaged.get(), dir() / "packaged.txt");
  EXPECT_EQ(utils->ExpandJobBag(packaged.get(), File(dir() / "out"), 0), kZEBNotAJobBagFileError);
  SetFileData(packaged.get(), package);
  testsupport::WriteFile(dir() / "plain", "a file");
  EXPECT_EQ(utils->ExpandJobBag(packaged.get(), File(dir() / "plain" / "sub"), 0), kZEBCannotCreateFolderError);

  // An explode that fails (its package went bad after it was opened)
  // takes away every folder level it made.
  const fs::path spoiled = MakeUcfBag(dir() / "spoiled.fvjb");
  host::QPtr<IJobBag> spoiledBag = Opened(kJobBagOpenPackage, spoiled);
  SetFileData(spoiledBag.get(), spoiled);
  // The replacement has the same length as the package, so only the content is bad. It is written
  // after the open, which means that the error arises while expanding and not while opening.
  testsupport::WriteFile(spoiled, std::string(fs::file_size(spoiled), 'x'));
  EXPECT_EQ(utils->ExpandJobBag(spoiledBag.get(), File(dir() / "new" / "deeper" / "copy"), 0),
            kZEBCannotExpandJobBagError);
  EXPECT_FALSE(fs::exists(dir() / "new"));

  // The same job bag object that was refused three times above still expands once its file and the
  // target are right, so the failed calls leave it usable.
  EXPECT_EQ(utils->ExpandJobBag(packaged.get(), File(dir() / "expanded" / "here"), 0), kSuccess);
  EXPECT_TRUE(packaged->IsExploded());
  EXPECT_TRUE(fs::exists(dir() / "expanded" / "here" / "Manifest.fvjb"));
}

TEST_F(ZEBScriptUtilsTest, QuestionsAboutFilesAnswerForRelativeAndAbsoluteFiles) {
  const fs::path folder = dir() / "bag";
  const fs::path manifest = MakeFolderBag(folder);
  host::QPtr<IJobBag> jobBag = OpenForScript(manifest);
  host::QPtr<IZEBScriptUtils> utils = Utils();
  ZEBScriptUtils& impl = Impl(utils.get());

  // Paths are judged after their ".." parts are resolved: "sub/../x.txt" becomes "x.txt" and is
  // inside, while "a/../../x.txt" becomes "../x.txt" and is not. Several of these files are not
  // created here, so the answer depends on the path and not on the disk.
  const std::pair<FVFile, bool16> inside[] = {
      {FVFile::FromUTF8("photo.txt"), kTrue},        {FVFile::FromUTF8("sub/new.txt"), kTrue},
      {FVFile::FromUTF8("sub/../x.txt"), kTrue},     {FVFile::FromUTF8("../x.txt"), kFalse},
      {FVFile::FromUTF8("a/../../x.txt"), kFalse},   {File(folder / "photo.txt"), kTrue},
      {File(dir() / "elsewhere.txt"), kFalse},
  };
  for (const auto& [file, expected] : inside) {
    EXPECT_EQ(utils->IsInJobBag(jobBag.get(), file), expected) << file.GetPathUTF8();
  }
  EXPECT_EQ(impl.MakeRelativeFile(jobBag.get(), File(folder / "sub" / "x.txt")).GetPathUTF8(), "sub/x.txt");
  // A file outside the folder has no relative form and comes back unchanged, still absolute.
  EXPECT_EQ(impl.MakeRelativeFile(jobBag.get(), File(dir() / "elsewhere.txt")), File(dir() / "elsewhere.txt"));

  FVFile root;
  utils->GetRootFile(jobBag.get(), root);
  EXPECT_EQ(root, File(manifest));
  FVFile asset;
  EXPECT_EQ(utils->GetJobBagFile(jobBag.get(), 0, asset), 0);
  EXPECT_EQ(asset, File(folder / "photo.txt"));
  // An index past the last asset answers 1, where a hit answers 0.
  EXPECT_EQ(utils->GetJobBagFile(jobBag.get(), 5, asset), 1);

  // Ids of its own, and the C library's generator left alone.
  std::srand(1234);
  const int expectedDraw = std::rand();
  std::srand(1234);
  std::vector<std::string> ids;
  for (int i = 0; i < 20; ++i) {
    // The ids are not added to the job bag, so looking them up there cannot keep them apart from
    // one another. That they differ must come from the way they are made.
    const WideString id = impl.MakeUniqueAssetId(jobBag.get());
    ASSERT_FALSE(id.IsEmpty());
    EXPECT_FALSE(jobBag->FindAssetById(id, nullptr));
    ids.push_back(id.ToUTF8());
  }
  EXPECT_EQ(std::rand(), expectedDraw);
  // std::unique compares neighbours only, so the list is sorted first. It returns the end of the
  // range exactly when no id occurs twice.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());

  EXPECT_TRUE(utils->IsDocumentFile(jobBag.get()));
  SetFileData(jobBag.get(), folder / "photo.txt");
  EXPECT_FALSE(utils->IsDocumentFile(jobBag.get()));
  host::Document document;
  EXPECT_FALSE(utils->IsDocumentFile(document.Root().get())) << "no file data";
}

TEST_F(ZEBScriptUtilsTest, AResourceFileIsImportedInsideOneNamedCommandSequence) {
  host::QPtr<IZEBScriptUtils> utils = Utils();
  host::Document document;
  EXPECT_EQ(utils->LoadDocumentResourceFile(document.DataBase(), File(dir() / "missing.fvrs"), 0),
            kZEBCannotReadResourceFileError);
  EXPECT_TRUE(host::GetCommandControls().endedSequences.empty()) << "nothing begun for a file that is not there";
  testsupport::WriteFile(dir() / "empty.fvrs", "");
  // The result is dropped because the point is the balance of the sequence: whatever an empty file
  // answers, the sequence that was begun must be closed. The list below holds one name, so the
  // earlier call for the missing file added nothing.
  static_cast<void>(utils->LoadDocumentResourceFile(document.DataBase(), File(dir() / "empty.fvrs"), 1));
  EXPECT_EQ(host::GetCommandControls().openSequences, 0);
  EXPECT_EQ(host::GetCommandControls().endedSequences, std::vector<WideString>{WideString(u"kLoadDocumentResourceFile")});
}

}  // namespace
