// The plug-in's script methods, asked as the host asks them: dispatch and
// parameters, packing and unpacking judged by outside tools, media types
// by script version, and targets and packages that must be refused.
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Commands.h"
#include "platform/host/Document.h"
#include "platform/host/Script.h"
#include "platform/host/ScriptProvider.h"
#include "platform/host/StreamUtil.h"
#include "platform/host/ScriptUtils.h"
#include "platform/host/UserFeedback.h"
#include "source/components/zeb/IZEBUtils.h"
#include "source/components/zeb/ZEBScriptProvider.h"
#include "tests/source/zeb/UCFTestSupport.h"

namespace {

namespace fs = std::filesystem;
using host::ScriptRequest;

// Builds ScriptRequest objects by hand, sends them through host::RunScriptMethod, and then judges
// the answer by the return code, by what the request recorded and by what lies on disk. Text turns
// paths into the UTF-8 string values that the requests carry. Pack and Unpack fill a request and
// pass it to Run, which gives no target object; the import test calls the host itself because that
// method works on a document's root script object. Listing turns a folder into sorted text, so
// that a test can compare the disk before and after a call as two strings.
ScriptData Text(const fs::path& path) { return ScriptData::String(WideString::FromUTF8(path.string())); }

// Directories are left out, so a new empty folder does not change the listing. A symbolic link
// appears as one entry and is not followed, which lets a test see the link and whatever was
// written behind it separately. The path stands between single quotes in the shell command, so it
// must not contain one itself.
std::string Listing(const fs::path& root) {
  std::string out;
  testsupport::RunCommand("cd '" + root.string() + "' && find . -not -type d | sort", &out);
  return out;
}

class ZEBScriptProviderTest : public ucftest::UCFTest {
 protected:
  static HostError Run(ScriptID method, ScriptRequest& request) {
    return host::RunScriptMethod(method, &request, nullptr);
  }

  // A null mediaType leaves the parameter off the request altogether, which is a different case
  // from an empty or wrong value. The context carries the script version that decides whether the
  // parameter counts.
  HostError Pack(const fs::path& folder, const fs::path& package, RequestContext context = {host::kCurrentScriptVersion},
                 const ScriptData* mediaType = nullptr) {
    ScriptRequest request(context);
    request.SetParameter(zeb::kFolderToPackParameter, Text(folder));
    request.SetParameter(zeb::kPackageFileParameter, Text(package));
    if (mediaType) request.SetParameter(zeb::kMediaTypeParameter, *mediaType);
    return Run(zeb::kPackMethod, request);
  }

  HostError Unpack(const fs::path& package, const fs::path& folder) {
    ScriptRequest request;
    request.SetParameter(zeb::kPackageFileParameter, Text(package));
    request.SetParameter(zeb::kTargetFolderParameter, Text(folder));
    return Run(zeb::kUnpackMethod, request);
  }

  // The stored "mimetype" entry's text, read from the local header that
  // opens the file.
  static std::string StoredMediaType(const fs::path& package) {
    const std::string bytes = testsupport::ReadFile(package);
    // A ZIP local header has 30 fixed bytes, then the entry name. "mimetype" is 8 bytes long, so
    // with no extra field the content starts at 38. The length is tested first because compare
    // throws when its start lies past the end of the string.
    if (bytes.size() < 38 || bytes.compare(30, 8, "mimetype") != 0) return "<no mimetype first>";
    // The uncompressed size sits at offset 22, low byte first, and two of its bytes are enough for
    // a media type. The 20 characters of "application/x-chosen" are stored as 0x14 0x00 and give
    // 20. Without the casts a byte above 127 could be sign-extended and spoil the sum.
    const size_t size = static_cast<uint8_t>(bytes[22]) | static_cast<uint8_t>(bytes[23]) << 8;
    return bytes.substr(38, size);
  }
};

TEST_F(ZEBScriptProviderTest, ParametersAreAskedInOrderAndTheFirstMissingOrBadOneAnswers) {
  struct Case {
    const char* what;
    ScriptID method;
    std::map<ScriptID, ScriptData> given;
    HostError expected;
    std::vector<ScriptID> asked;
  };
  const ScriptData file = Text(dir() / "x.ucf");
  const ScriptData folder = Text(dir());
  // The last column records how far a method got. In the second row the folder is accepted, then
  // the number 7 is refused as the package file, so both ids were asked. In the third row the
  // relative folder is refused at once and the package file is not asked for, although it was
  // given.
  const Case cases[] = {
      {"SVpk without SVfo", zeb::kPackMethod, {{zeb::kPackageFileParameter, file}}, kScriptErrorMissingParameter,
       {zeb::kFolderToPackParameter}},
      {"SVpk with a number for SVif", zeb::kPackMethod,
       {{zeb::kFolderToPackParameter, folder}, {zeb::kPackageFileParameter, ScriptData::Int(7)}},
       kScriptErrorBadParameter, {zeb::kFolderToPackParameter, zeb::kPackageFileParameter}},
      {"SVpk with a relative SVfo", zeb::kPackMethod,
       {{zeb::kFolderToPackParameter, ScriptData::String(u"tree")}, {zeb::kPackageFileParameter, file}},
       kScriptErrorBadParameter, {zeb::kFolderToPackParameter}},
      {"SVui without fldr", zeb::kUnpackMethod, {{zeb::kPackageFileParameter, file}}, kScriptErrorMissingParameter,
       {zeb::kPackageFileParameter, zeb::kTargetFolderParameter}},
      {"SVui without anything", zeb::kUnpackMethod, {}, kScriptErrorMissingParameter, {zeb::kPackageFileParameter}},
      {"imRs without kfil", zeb::kImportResourcesMethod, {}, kScriptErrorMissingParameter,
       {zeb::kResourceFileParameter}},
      {"an unknown method", FourCC("SVzz"), {{zeb::kPackageFileParameter, file}}, kScriptErrorNotHandled, {}},
  };
  for (const Case& c : cases) {
    ScriptRequest request;
    for (const auto& [id, value] : c.given) request.SetParameter(id, value);
    EXPECT_EQ(Run(c.method, request), c.expected) << c.what;
    EXPECT_EQ(request.Asked(), c.asked) << c.what;
    // A method the provider does not know is answered by the return value alone: the request's own
    // error code stays at success.
    EXPECT_EQ(request.ErrorCode(), c.expected == kScriptErrorNotHandled ? kSuccess : c.expected) << c.what;
    // The parameter at fault is the last one asked. The unknown method asks for none, and back()
    // on an empty vector is undefined, hence the guard.
    if (!c.asked.empty()) {
      EXPECT_EQ(request.ErrorParameter(), c.asked.back()) << c.what;
    }
  }
  EXPECT_FALSE(fs::exists(dir() / "x.ucf"));
  EXPECT_EQ(host::GetFeedbackCounts().waitCursorsLive, 0);
  // Three rows call pack and two call unpack, which makes five. The cursor and the animation are
  // therefore started even when a parameter then fails, and the live count of zero shows that the
  // early returns give the cursor back.
  EXPECT_EQ(host::GetFeedbackCounts().waitCursorsAcquired, 5) << "one for each SVpk and SVui";
  EXPECT_EQ(host::GetFeedbackCounts().animations, 5);
}

TEST_F(ZEBScriptProviderTest, APackedTreePassesOutsideToolsAndUnpacksTheSame) {
  const fs::path root = dir() / "tree";
  // The flag tells whether type and creator codes can be expected from this tree. The checks on
  // the property file and on the unpacked a.txt both depend on it.
  const bool codes = ucftest::MakeSampleTree(root);
  const fs::path package = dir() / "tree.ucf";
  ASSERT_EQ(Pack(root, package), 0);

  std::string out;
  EXPECT_EQ(pkgtest::UnzipTest(package, &out), 0) << out;
  EXPECT_EQ(pkgtest::PythonTestZip(package, &out), 0) << out;
  // The script asserts that the first entry is the uncompressed "mimetype"; a failed assert gives
  // a non-zero exit status, which this expectation catches. Its two printed lines are compared
  // below.
  EXPECT_EQ(pkgtest::RunPython("import sys, zipfile, re\n"
                               "z = zipfile.ZipFile(sys.argv[1])\n"
                               "i = z.infolist()\n"
                               "assert i[0].filename == 'mimetype' and i[0].compress_type == 0\n"
                               "print(z.read('mimetype').decode())\n"
                               "props = z.read('META-INF/pkgproperties.xml').decode()\n"
                               "print(props.count('datetime'), 'TEXT' in props or '54455854' in props)\n",
                               package, &out),
            0)
      << out;
  // The second line is a count and a Python boolean, so it reads "5 True" with codes and "5 False"
  // without. The C++ side has to spell the boolean as Python prints it.
  EXPECT_EQ(out, std::string(WideString(zeb::kDefaultPackageMediaType).ToUTF8()) + "\n5 " +
                     (codes ? "True" : "False") + "\n");

  const fs::path target = dir() / "unpacked";
  ASSERT_EQ(Unpack(package, target), 0);
  auto expected = ucftest::Tree(root);
  auto got = ucftest::Tree(target);
  // Indexing adds an empty entry when the name is missing, so a lost "mimetype" shows up here as
  // wrong bytes. The entry is erased before the two trees are compared, so the lookup cannot
  // disturb that comparison.
  EXPECT_EQ(got["mimetype"].bytes, WideString(zeb::kDefaultPackageMediaType).ToUTF8());
  EXPECT_EQ(got.count("META-INF/pkgproperties.xml"), 1u);
  // The package's own entries come out as plain files; the folder's own
  // top-level "mimetype" gave way to the package's.
  got.erase("mimetype");
  got.erase("META-INF/pkgproperties.xml");
  expected.erase("mimetype");
  EXPECT_EQ(got, expected);
  // Checked against fixed codes as well, because two trees that had both lost their codes would
  // still be equal to each other.
  if (codes) {
    EXPECT_EQ(got["a.txt"].type, FourCC("TEXT"));
    EXPECT_EQ(got["a.txt"].creator, FourCC("ZEBa"));
  }
}

TEST_F(ZEBScriptProviderTest, TheMediaTypeParameterCountsFromItsScriptVersionOn) {
  struct Case {
    ScriptVersion version;
    bool withParameter;
    bool honoured;
  };
  // Versions compare by major number first, then by minor: 5.99 is still before 6.0, and 6.1 is
  // after it. Before 6.0 the parameter is ignored and not refused, so packing succeeds with the
  // default media type. The {6, 0} row without the parameter shows that the default also holds in
  // a version that knows it.
  const Case cases[] = {{{5, 9}, true, false}, {{6, 0}, true, true}, {{7, 0}, true, true}, {{6, 0}, false, false},
                        {{5, 99}, true, false}, {{6, 1}, true, true}};
  const fs::path root = dir() / "tree";
  testsupport::WriteFile(root / "a.txt", "alpha");
  const ScriptData mediaType = ScriptData::String(u"application/x-chosen");
  for (const Case& c : cases) {
    const std::string row = std::to_string(c.version.major) + "." + std::to_string(c.version.minor);
    // The rows share one file name, so from the second row on each pack replaces the package of
    // the row before.
    const fs::path package = dir() / "m.ucf";
    ASSERT_EQ(Pack(root, package, {c.version}, c.withParameter ? &mediaType : nullptr), 0) << row;
    EXPECT_EQ(StoredMediaType(package),
              c.honoured ? "application/x-chosen" : WideString(zeb::kDefaultPackageMediaType).ToUTF8())
        << row;
  }
  // In a version that honours the parameter, a value of the wrong type is an error and leaves no
  // package behind.
  const ScriptData number = ScriptData::Int(3);
  EXPECT_EQ(Pack(root, dir() / "n.ucf", {host::kCurrentScriptVersion}, &number), kScriptErrorBadParameter);
  EXPECT_FALSE(fs::exists(dir() / "n.ucf"));
}

// An existing package is replaced; a folder, or a place inside the folder
// being packed, is refused as the package file, and nothing is written.
TEST_F(ZEBScriptProviderTest, PackagesAreReplacedButFoldersAndPlacesInsideAreRefused) {
  const fs::path root = dir() / "tree";
  testsupport::WriteFile(root / "a.txt", "alpha");
  testsupport::WriteFile(root / "deep" / "b.txt", "beta");
  const fs::path package = dir() / "p.ucf";
  testsupport::WriteFile(package, "an older package");
  ASSERT_EQ(Pack(root, package), 0);
  EXPECT_TRUE(service().IsValidPackage(FileAt(package)));

  // Through this link a place inside the packed folder has a path that does not begin with that
  // folder's path. Comparing the two paths as plain text would let it pass.
  fs::create_directory_symlink(root / "deep", dir() / "link");
  const fs::path refused[] = {dir() / "elsewhere", root, root / "self.ucf", root / "deep" / "inner.ucf",
                              dir() / "link" / "through-a-link.ucf"};
  fs::create_directories(dir() / "elsewhere");
  // Taken after the link and the folders are set up, so a difference at the end can only come from
  // the refused calls.
  const std::string before = Listing(dir());
  for (const fs::path& target : refused) {
    ScriptRequest request;
    request.SetParameter(zeb::kFolderToPackParameter, Text(root));
    request.SetParameter(zeb::kPackageFileParameter, Text(target));
    EXPECT_EQ(Run(zeb::kPackMethod, request), kScriptErrorBadParameter) << target;
    EXPECT_EQ(request.ErrorParameter(), zeb::kPackageFileParameter) << target;
  }
  EXPECT_EQ(Listing(dir()), before);
}

// Packages made by Python whose names climb out, and a link in the target
// that leads out: nothing is written outside the target folder. A bad name
// that the package shows is refused before anything is written; the
// library shows no name that its own lookup would rewrite ("../x" reads
// as "x"), and such an entry is left out and fails the unpack once the
// rest is written.
TEST_F(ZEBScriptProviderTest, HostilePackagesUnpackNothingOutsideTheFolder) {
  struct Case {
    const char* name;
    HostError expected;
    bool writes_the_rest;
  };
  // The last column separates the two ways of refusing. Where it is false, not even the harmless
  // "mimetype" entry may appear in the target. In the "linked/x" row the name itself is plain, and
  // what leads out is the link already in the target, which gives a different error code.
  const Case cases[] = {{"../x", kUCFErrorInvalidPackage, true},
                        {"/abs", kUCFErrorInvalidPackage, true},
                        {"c:/x", kUCFErrorInvalidPackage, false},
                        {"a\\\\..\\\\x", kUCFErrorInvalidPackage, false},
                        {"a/#/../../x", kUCFErrorInvalidPackage, false},
                        {"linked/x", kUCFErrorFailed, false}};
  for (const Case& c : cases) {
    const fs::path arena = dir() / "arena";
    // Each row needs an empty target, since the "mimetype" written by one row would otherwise
    // appear in the listing of the next. Removing the arena removes the link itself and does not
    // follow it.
    fs::remove_all(arena);
    fs::create_directories(arena / "target");
    fs::create_directories(arena / "outside");
    fs::create_directory_symlink(arena / "outside", arena / "target" / "linked");
    const fs::path package = dir() / "hostile.ucf";
    std::string out;
    // The name is pasted into a Python string literal, so its backslashes are escaped twice. The
    // C++ text "a\\\\..\\\\x" reaches Python as a\\..\\x, and the entry is then named a\..\x.
    ASSERT_EQ(pkgtest::RunPython(std::string("import sys, zipfile\n"
                                             "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                             "z.writestr(zipfile.ZipInfo('mimetype'), 'x/y')\n"
                                             "z.writestr(zipfile.ZipInfo('") +
                                     c.name + "'), 'escaped')\nz.close()\n",
                                 package, &out),
              0)
        << out;
    EXPECT_EQ(Unpack(package, arena / "target"), c.expected) << c.name;
    const std::string listing = Listing(arena);
    const std::string expected = c.writes_the_rest ? "./target/linked\n./target/mimetype\n" : "./target/linked\n";
    EXPECT_EQ(listing, expected) << c.name;
    // The listing would show a file that landed in "outside" but not a folder, so emptiness is
    // checked separately.
    EXPECT_TRUE(fs::is_empty(arena / "outside")) << c.name;
  }
  // An absolute name taken literally would land at the root of the file system, beyond what the
  // arena listing covers. The test needs a machine where /abs does not exist beforehand.
  EXPECT_FALSE(fs::exists("/abs"));
}

// An unpack that fails part way takes away the folders it made, and what it
// wrote in them; a folder that was there keeps what it held.
TEST_F(ZEBScriptProviderTest, AFailedUnpackLeavesNoFolderItMade) {
  // A fixed seed gives the same noise in every run. Random bytes do not compress, which is why a
  // piece of them can be found again in the package.
  std::mt19937 noise(7);
  std::string bytes(100000, '\0');
  for (char& c : bytes) c = static_cast<char>(noise());
  testsupport::WriteFile(dir() / "tree" / "a.txt", "first");
  testsupport::WriteFile(dir() / "tree" / "b.bin", bytes);
  const fs::path package = dir() / "damaged.ucf";
  ASSERT_EQ(Pack(dir() / "tree", package), 0);
  std::string damaged = testsupport::ReadFile(package);
  // Sixteen bytes from the middle of b.bin locate its data inside the package. Flipping the byte
  // there leaves the headers whole, so the failure comes from the content of an entry and not from
  // opening the package.
  const size_t at = damaged.find(bytes.substr(50000, 16));
  ASSERT_NE(at, std::string::npos) << "the noise is stored as it is";
  damaged[at] = static_cast<char>(~damaged[at]);
  testsupport::WriteFile(package, damaged);

  // Neither level existed, so both must go: a cleanup that took away just "deeper" would leave
  // "new" behind and fail the next check.
  EXPECT_NE(Unpack(package, dir() / "new" / "deeper"), 0);
  EXPECT_FALSE(fs::exists(dir() / "new"));
  testsupport::WriteFile(dir() / "there" / "kept.txt", "kept");
  EXPECT_NE(Unpack(package, dir() / "there"), 0);
  EXPECT_EQ(testsupport::ReadFile(dir() / "there" / "kept.txt"), "kept");
}

// A resource file written by the resource export of one document comes
// into another through "imRs" on that document's root object.
TEST_F(ZEBScriptProviderTest, AResourceFileComesIntoTheTargetsDocument) {
  const fs::path file = dir() / "colours.fvrs";
  // A fatal assertion inside a helper returns from the helper alone. This wrapper also stops the
  // test, which would otherwise go on without a usable resource file.
  ASSERT_NO_FATAL_FAILURE(ucftest::WriteSampleResourceFile(file));
  host::Document target;
  // The swatch must be absent at first, or finding it later would prove nothing about the import.
  ASSERT_EQ(target.Find(u"Color/Sea"), kInvalidUID);
  host::QPtr<IScript> root(target.Root().get(), IID_ISCRIPT);
  ASSERT_TRUE(root);
  ScriptRequest request;
  request.SetParameter(zeb::kResourceFileParameter, Text(file));
  EXPECT_EQ(host::RunScriptMethod(zeb::kImportResourcesMethod, &request, root.get()), kSuccess);
  EXPECT_NE(target.Find(u"Color/Sea"), kInvalidUID);
  EXPECT_NE(target.Find(u"CharacterStyle/Quote"), kInvalidUID);
  EXPECT_EQ(host::GetCommandControls().endedSequences,
            std::vector<WideString>{WideString(u"kLoadDocumentResourceFile")});
  // The import is one step of the document's undo history.
  EXPECT_EQ(host::CommandProcessor::UndoName(target.DataBase()), "kLoadDocumentResourceFile");
  // One undo has to take the swatch away again, which shows that its creation belongs to the named
  // step.
  ASSERT_TRUE(host::CommandProcessor::Undo(target.DataBase()));
  EXPECT_EQ(target.Find(u"Color/Sea"), kInvalidUID);

  ScriptRequest missing;
  missing.SetParameter(zeb::kResourceFileParameter, Text(dir() / "none.fvrs"));
  EXPECT_EQ(host::RunScriptMethod(zeb::kImportResourcesMethod, &missing, root.get()), kZEBCannotReadResourceFileError);
  // The file is good here, so the failure comes from the null target alone: without a script
  // object there is no document to find.
  ScriptRequest noTarget;
  noTarget.SetParameter(zeb::kResourceFileParameter, Text(file));
  EXPECT_EQ(host::RunScriptMethod(zeb::kImportResourcesMethod, &noTarget, nullptr), kFailure)
      << "no document to import into";
}

}  // namespace
