// The script object of a job bag, on the job-bag object itself.
#include "source/components/zeb/JobBagScriptObject.h"

#include <gtest/gtest.h>

#include "platform/host/Document.h"
#include "platform/host/FileData.h"
#include "platform/host/FrontDocument.h"
#include "tests/source/zeb/JobBagTestSupport.h"

namespace {

// Checks the script object that sits on the same boss as a job bag: how it names itself, when two
// of them count as equal, and where its queries for other interfaces end up. SetUp declares two
// classes beside kJobBagBoss, one with file data under a different script object, the other with
// the job bag's script object but no file data. ScriptOf makes an object of any of these classes
// and sets its file, so the cases differ just in class and path.
constexpr ClassID kOtherScriptBoss = 0x7E57B001;
constexpr ClassID kBareJobBagBoss = 0x7E57B002;
constexpr ImplementationID kOtherScriptImpl = 0x7E57B101;

// A script object of some other kind, with file data of its own.
class OtherScript final : public CScript {
 public:
  explicit OtherScript(IQzUnknown* boss) : CScript(boss) {}
  ScriptID GetObjectType() override { return FourCC("docu"); }
};

class JobBagScriptObjectTest : public zebtest::HostJobBagTest {
 protected:
  void SetUp() override {
    HostJobBagTest::SetUp();
    ASSERT_TRUE(Register<OtherScript>(kOtherScriptImpl));
    host::DeclareClass({kOtherScriptBoss, false, {{IID_ISCRIPT, kOtherScriptImpl}, {IID_IFILEDATA, kFileDataImpl}}});
    host::DeclareClass({kBareJobBagBoss, false, {{IID_ISCRIPT, kJobBagScriptObjectImpl}}});
  }

  // The script object of a new object of `cls`, its file set when given.
  static host::QPtr<IScript> ScriptOf(ClassID cls, const char* file) {
    host::QPtr<IScript> script(static_cast<IScript*>(CreateObject(cls, IID_ISCRIPT)));
    host::QPtr<IFileData> data(script.get(), IID_IFILEDATA);
    // A class without file data and a null file both pass through here quietly, which is how the
    // cases "no file data" and "no file set" come about.
    if (data && file) data->SetFile(FVFile::FromUTF8(file));
    return script;
  }
};

TEST_F(JobBagScriptObjectTest, AJobBagIsNamedByItsFile) {
  host::QPtr<IScript> script = ScriptOf(kJobBagBoss, "/bags/one/Manifest.fvjb");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->GetObjectType(), FourCC("ZEBo"));
  ScriptSpecifier specifier;
  ASSERT_EQ(script->GetSpecifierData(specifier), kSuccess);
  EXPECT_EQ(specifier.objectType, FourCC("ZEBo"));
  EXPECT_EQ(specifier.form, FourCC("name"));
  EXPECT_EQ(specifier.data.GetString(), WideString(u"Manifest.fvjb"));
  EXPECT_EQ(ScriptOf(kBareJobBagBoss, nullptr)->GetSpecifierData(specifier), kFailure) << "no file data";

  host::QPtr<IScriptLabel> label(script.get(), IID_ISCRIPTLABEL);
  ASSERT_TRUE(label);
  label->SetLabel(u"mine");
  // Reads the label through a second query, so it has to be kept on the object and not in the
  // pointer that set it.
  host::QPtr<IScriptLabel> again(script.get(), IID_ISCRIPTLABEL);
  EXPECT_EQ(again->GetLabel(), WideString(u"mine"));
  host::QPtr<IJobBag> jobBag(script.get(), IID_IJOBBAG);
  EXPECT_TRUE(jobBag) << "the job bag's own object";
}

TEST_F(JobBagScriptObjectTest, TwoScriptObjectsAreEqualForOneJobBagFile) {
  struct Case {
    const char* what;
    ClassID otherClass;
    const char* otherFile;
    bool equal;
  };
  const Case cases[] = {
      {"same file", kJobBagBoss, "/bags/one/Manifest.fvjb", true},
      {"another file", kJobBagBoss, "/bags/two/Manifest.fvjb", false},
      {"no file set", kJobBagBoss, nullptr, false},
      {"no file data", kBareJobBagBoss, nullptr, false},
      {"another kind over the same file", kOtherScriptBoss, "/bags/one/Manifest.fvjb", false},
  };
  for (const Case& c : cases) {
    host::QPtr<IScript> mine = ScriptOf(kJobBagBoss, "/bags/one/Manifest.fvjb");
    host::QPtr<IScript> other = ScriptOf(c.otherClass, c.otherFile);
    ASSERT_TRUE(other) << c.what;
    EXPECT_EQ(mine->IsEqual(other.get()) != kFalse, c.equal) << c.what;
    // For the last case the reversed question would go to OtherScript, whose IsEqual is not the
    // job bag's, so symmetry is asked of the other four pairs.
    if (c.otherClass != kOtherScriptBoss) {
      EXPECT_EQ(other->IsEqual(mine.get()) != kFalse, c.equal) << c.what;
    }
  }
  EXPECT_FALSE(ScriptOf(kJobBagBoss, "/bags/one/Manifest.fvjb")->IsEqual(nullptr));
}

TEST_F(JobBagScriptObjectTest, QueriesGoToTheDocumentUtility) {
  host::QPtr<IScript> script = ScriptOf(kJobBagBoss, "/bags/one/Manifest.fvjb");
  EXPECT_EQ(script->QueryObject(IID_IDOMELEMENT), nullptr) << "no front document";
  host::Document document;
  host::QPtr<IDOMElement> root = document.Root();
  host::SetFrontDocument(root.get());
  host::QPtr<IDOMElement> answer(static_cast<IDOMElement*>(script->QueryObject(IID_IDOMELEMENT)));
  EXPECT_EQ(answer.get(), root.get()) << "the front document's, not the job bag's";
  // The boss does have this interface, as the first test shows by asking for it directly, but
  // QueryObject looks at the front document and finds none there.
  EXPECT_EQ(script->QueryObject(IID_IJOBBAG), nullptr);
  // The front document is host state that outlives the test, so it is cleared before `document` is
  // destroyed.
  host::SetFrontDocument(nullptr);
}

}  // namespace
