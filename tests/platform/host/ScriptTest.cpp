// The stand-in's scripting bases and the file data of objects.
#include "platform/host/Script.h"

#include <gtest/gtest.h>

#include "platform/host/FileData.h"
#include "platform/host/HostIDs.h"
#include "tests/source/HostTest.h"

namespace {

constexpr ClassID kScriptedBoss = 0x7E57C001;
constexpr ClassID kProxyBoss = 0x7E57C002;
constexpr ImplementationID kScriptImpl = 0x7E57C101;
constexpr ImplementationID kProxyImpl = 0x7E57C102;

// SetUp registers the implementations first and then declares the classes that name them by ID, so
// Make can build objects of either class in each test.
class ScriptTest : public testsupport::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_TRUE(Register<CScript>(kScriptImpl));
    ASSERT_TRUE(Register<CProxyScript>(kProxyImpl));
    // Two interfaces name the same implementation ID here, so both lead to one C++ object. The
    // pointer comparison in the first test depends on this.
    host::DeclareClass({kScriptedBoss,
                        false,
                        {{IID_ISCRIPT, kScriptImpl}, {IID_ISCRIPTLABEL, kScriptImpl}, {IID_IFILEDATA, kFileDataImpl}}});
    host::DeclareClass({kProxyBoss, false, {{IID_ISCRIPT, kProxyImpl}, {IID_ISCRIPTLABEL, kProxyImpl}}});
  }
  static host::QPtr<IScript> Make(ClassID cls) {
    return host::QPtr<IScript>(static_cast<IScript*>(CreateObject(cls, IID_ISCRIPT)));
  }
};

TEST_F(ScriptTest, AScriptObjectStandsForItsOwnObject) {
  host::QPtr<IScript> script = Make(kScriptedBoss);
  ASSERT_TRUE(script);
  EXPECT_EQ(script->GetObjectType(), 0u);
  ScriptSpecifier specifier;
  EXPECT_EQ(script->GetSpecifierData(specifier), kFailure);
  host::QPtr<IFileData> data(static_cast<IFileData*>(script->QueryObject(IID_IFILEDATA)));
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->GetFile().IsEmpty());
  data->SetFile(FVFile::FromUTF8("/a/b.txt"));
  // A second query on the same object must read what was set through the first pointer, which
  // shows that the file belongs to the object and not to the interface pointer used to set it.
  host::QPtr<IFileData> again(script.get(), IID_IFILEDATA);
  EXPECT_EQ(again->GetFile(), FVFile::FromUTF8("/a/b.txt"));

  host::QPtr<IScriptLabel> label(script.get(), IID_ISCRIPTLABEL);
  ASSERT_TRUE(label);
  EXPECT_TRUE(label->GetLabel().IsEmpty());
  label->SetLabel(u"first");
  host::QPtr<IScript> back(label.get(), IID_ISCRIPT);
  EXPECT_EQ(back.get(), script.get()) << "one implementation serves both";
  EXPECT_EQ(host::QPtr<IScriptLabel>(back.get(), IID_ISCRIPTLABEL)->GetLabel(), WideString(u"first"));

  EXPECT_TRUE(script->IsEqual(back.get()));
  // Another object of the same class is not equal, so equality is about the object and not its
  // class.
  EXPECT_FALSE(script->IsEqual(Make(kScriptedBoss).get()));
  EXPECT_FALSE(script->IsEqual(nullptr));
}

TEST_F(ScriptTest, AProxyHasNoObjectOfItsOwnToGive) {
  host::QPtr<IScript> proxy = Make(kProxyBoss);
  ASSERT_TRUE(proxy);
  // The proxy refuses even the interface it was itself obtained through, yet still compares equal
  // to itself.
  EXPECT_EQ(proxy->QueryObject(IID_ISCRIPT), nullptr);
  EXPECT_TRUE(proxy->IsEqual(proxy.get()));
}

}  // namespace
