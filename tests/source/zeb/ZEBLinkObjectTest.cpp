// The link object of a resource file and its data: persistence, dirtying
// and undo, and the import and export through the link's resource.
#include "source/components/zeb/ZEBLinkObject.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Assert.h"
#include "platform/host/Document.h"
#include "platform/host/StreamUtil.h"
#include "platform/host/URIUtils.h"
#include "source/components/zeb/ZEBLinkObjectData.h"
#include "source/components/zeb/ZEBResourceKinds.h"
#include "tests/source/zeb/ZEBLinkTestSupport.h"

namespace {

using host::CommandProcessor;
using host::QPtr;

// Tests the object that ties a linked file to the resources it stands for, and the data it stores:
// a list of UIDs and the class of the import policy. Link makes the objects in the fixture's
// document, and Data, Object and Resource fetch their interfaces by UID. The stored form is a
// count, the UIDs and the policy class, each four bytes with the lowest first, so tests can write
// it by hand with Int32 and feed it in through ReadInto. Failures are checked both by the code
// returned and by the AssertLog, which is cleared before a report is looked for.
std::string Int32(int32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(static_cast<uint32_t>(value) >> (8 * i)));
  return bytes;
}

class ZEBLinkObjectTest : public zebtest::ZEBLinkTest {
 protected:
  void SetUp() override {
    ZEBLinkTest::SetUp();
    blue_ = doc().AddColor(WideString(u"Blue"));
    red_ = doc().AddColor(WideString(u"Red"));
    green_ = doc().AddColor(WideString(u"Green"));
    // Plain known text, so an export that wrote anything at all would show in the contents.
    file_ = Write("swatches.fvjb", "what the file held");
  }

  // Reads the bytes into the link object's data as the database would.
  void ReadInto(UID object, const std::string& bytes) {
    QPtr<IZEBLinkObjectData> data = Data(object);
    QPtr<IQzStream> stream(host::CreateMemoryStreamRead(bytes));
    // The cast reaches the implementation class, whose ReadWrite reads here because the stream was
    // opened for reading.
    dynamic_cast<ZEBLinkObjectData*>(data.get())->ReadWrite(stream.get(), kZEBLinkObjectDataImpl);
  }
  ClassID PolicyOf(UID object) {
    // Differs from each value the tests expect, 0 included, so a getter that left its argument
    // alone would be noticed.
    ClassID policy = 0xBAD;
    Data(object)->GetImportPolicy(policy);
    return policy;
  }

  UID blue_ = 0, red_ = 0, green_ = 0;
  FVFile file_;
};

TEST_F(ZEBLinkObjectTest, TheDataComesBackAfterASaveAndRestart) {
  // The list of three is not in the order the colours were made, so sorting on the way to or from
  // storage would be caught.
  for (const std::vector<UID>& uids : {std::vector<UID>{}, {blue_}, {blue_, green_, red_}}) {
    for (ClassID policy : {ClassID{0}, kZEBResTargetImportPolicyBoss}) {
      const host::LinkedFile linked = Link(file_, uids, policy);
      ASSERT_NE(linked.object, kInvalidUID);
      // The interfaces below are fetched anew by UID after the restart, so they show what was
      // stored and not what was in memory.
      ASSERT_TRUE(db().Restart(db().Save()));
      EXPECT_EQ(UIDsOf(linked.object), uids) << uids.size() << " " << policy;
      EXPECT_EQ(PolicyOf(linked.object), policy) << uids.size();
      QPtr<ILinkObject> object = Object(linked.object);
      ASSERT_TRUE(object);
      EXPECT_EQ(object->GetLinks(), (std::vector<UID>{linked.link})) << "the link object's own data";
    }
  }
}

TEST_F(ZEBLinkObjectTest, AStoredCountIsNeverTrusted) {
  const host::LinkedFile linked = Link(file_, {blue_}, kZEBResTargetImportPolicyBoss);
  const std::string policy = Int32(static_cast<int32_t>(kZEBImportPolicyBoss));
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<UID> uids;
    ClassID policy;
    bool reported;
  };
  // A count of zero or less means no UIDs, and the policy follows at once. When the data ends
  // early, nothing of it is kept: "ends inside the UIDs" delivers 7 whole and one byte of the
  // next, yet the list is empty and the policy 0. The largest count claims over two billion UIDs
  // with eight bytes behind it, and has to end in the same report.
  const Case cases[] = {
      {"count 0", Int32(0) + policy, {}, kZEBImportPolicyBoss, false},
      {"count -3", Int32(-3) + policy, {}, kZEBImportPolicyBoss, false},
      {"count 3", Int32(3) + Int32(7) + Int32(3) + Int32(9) + policy, {7, 3, 9}, kZEBImportPolicyBoss, false},
      {"ends after count 3", Int32(3), {}, 0, true},
      {"ends inside the UIDs", Int32(3) + Int32(7) + "\x03", {}, 0, true},
      {"a count far past the data", Int32(0x7FFFFFFF) + Int32(7) + policy, {}, 0, true},
      {"no bytes", "", {}, 0, true},
  };
  for (const Case& c : cases) {
    // A report left from the previous case would make this one look reported as well.
    host::AssertLog::Clear();
    // The cases share one object, so a failed read must also clear what the last one left: after
    // {7, 3, 9} the next case expects an empty list.
    ReadInto(linked.object, c.bytes);
    EXPECT_EQ(UIDsOf(linked.object), c.uids) << c.what;
    EXPECT_EQ(PolicyOf(linked.object), c.policy) << c.what;
    EXPECT_EQ(host::AssertLog::Contains("link object data is unreadable"), c.reported) << c.what;
  }
}

TEST_F(ZEBLinkObjectTest, ACopyIntoAnotherDocumentMapsTheUIDsItStandsFor) {
  const host::LinkedFile linked = Link(file_, {blue_, red_, green_});
  host::Document other;
  auto* target = static_cast<host::MemoryDataBase*>(other.DataBase());
  // The copies come back in the order asked for, so copies[1] is red and copies[2] is blue.
  const std::vector<UID> copies = target->CopyObjects(db(), {linked.object, red_, blue_});
  ASSERT_EQ(copies.size(), 3u);
  QPtr<IZEBLinkObjectData> copied(static_cast<IZEBLinkObjectData*>(other.Ref(copies[0]).Instantiate(IID_IZEBLINKOBJECTDATA)));
  ASSERT_TRUE(copied);
  std::vector<UID> uids;
  copied->GetUIDs(uids);
  // The list keeps its length and order. A UID with no copy becomes kInvalidUID in its place
  // instead of being dropped or left pointing into the other document.
  EXPECT_EQ(uids, (std::vector<UID>{copies[2], copies[1], kInvalidUID})) << "green was not copied";
}

TEST_F(ZEBLinkObjectTest, OnlyARealChangeDirtiesTheDataAndOneUndoTakesItBack) {
  const std::vector<UID> before{blue_, red_, green_};
  struct Case {
    const char* what;
    std::vector<UID> uids;
    ClassID policy;
    bool dirty;
  };
  // Order, length and repeats all count as content, so the second blue in "longer" is kept. The
  // last case leaves the list alone and shows that the policy by itself dirties the object.
  const Case cases[] = {
      {"the same", before, kZEBImportPolicyBoss, false},
      {"reordered", {green_, red_, blue_}, kZEBImportPolicyBoss, true},
      {"shorter", {blue_, red_}, kZEBImportPolicyBoss, true},
      {"longer", {blue_, red_, green_, blue_}, kZEBImportPolicyBoss, true},
      {"another policy", before, kZEBResTargetImportPolicyBoss, true},
  };
  for (const Case& c : cases) {
    const host::LinkedFile linked = Link(file_, before, kZEBImportPolicyBoss);
    static_cast<void>(db().Save());  // clears every dirty mark
    {
      // Both setters run inside one sequence, so a single undo takes back the list and the policy
      // together. The block closes the sequence before anything is checked.
      CmdUtils::AutoUndoSequencePtr sequence(doc().DataBase());
      QPtr<IZEBLinkObjectData> data = Data(linked.object);
      data->SetUIDs(c.uids);
      data->SetImportPolicy(c.policy);
    }
    EXPECT_EQ(db().IsDirty(linked.object), c.dirty) << c.what;
    EXPECT_EQ(UIDsOf(linked.object), c.uids) << c.what;
    // A case that changed nothing has no step of its own to take back.
    if (!c.dirty) continue;
    ASSERT_TRUE(CommandProcessor::Undo(doc().DataBase())) << c.what;
    EXPECT_EQ(UIDsOf(linked.object), before) << c.what;
    EXPECT_EQ(PolicyOf(linked.object), kZEBImportPolicyBoss) << c.what;
  }
}

TEST_F(ZEBLinkObjectTest, ImportAndExportFailuresAnswerTheirCodes) {
  const host::LinkedFile linked = Link(file_, {blue_});
  QPtr<ILinkObject> object = Object(linked.object);
  QPtr<ILinkResource> resource = Resource(linked.resource);
  const size_t resources = doc().Root()->GetChildren().size();

  host::AssertLog::Clear();
  EXPECT_EQ(object->Import(nullptr), kFailure);
  EXPECT_EQ(object->Export(nullptr), kFailure);
  // The exact list shows one report for each call and nothing further.
  EXPECT_EQ(host::AssertLog::Messages(), (std::vector<std::string>{"iLinkAsset != nil", "iLinkAsset != nil"}));

  // Each mode takes away one more thing an import or export needs, and each lack has its own error
  // code, so a caller can tell a missing stream from one without file data.
  resource->SetStreamMode(ILinkResource::kNoStreams);
  host::AssertLog::Clear();
  EXPECT_EQ(object->Import(resource.get()), kZEBLinkNoReadStreamError);
  EXPECT_EQ(object->Export(resource.get()), kZEBLinkNoWriteStreamError);
  EXPECT_EQ(host::AssertLog::Messages(), (std::vector<std::string>{"iReadStream != nil", "iWriteStream != nil"}));

  resource->SetStreamMode(ILinkResource::kStreamsWithoutFileData);
  EXPECT_EQ(object->Import(resource.get()), kZEBLinkNoFileStreamDataError);
  EXPECT_EQ(object->Export(resource.get()), kZEBLinkNoFileStreamDataError) << "nothing was written";
  // Compared with the count taken at the start, so it covers the three failed imports together.
  EXPECT_EQ(doc().Root()->GetChildren().size(), resources) << "nothing was imported";
  EXPECT_EQ(Contents(file_), "what the file held");
}

TEST_F(ZEBLinkObjectTest, ExportingNothingLeavesTheLinkedFileAsItWas) {
  const host::LinkedFile empty = Link(file_, {});
  const UID gone = doc().AddColor(WideString(u"Gone"));
  const host::LinkedFile stale = Link(file_, {gone});
  // The link still stores the UID of the deleted colour, so its list is not empty but leads to no
  // resource.
  ASSERT_EQ(Kind(zeb::kSwatchesTypeID)->DeleteResource(doc().Ref(gone)), kSuccess);
  for (UID object : {empty.object, stale.object}) {
    // One resource serves both objects because both links name the same file. Having nothing to
    // export counts as success, and the file must not be emptied or replaced.
    EXPECT_EQ(Object(object)->Export(Resource(empty.resource).get()), kSuccess);
    EXPECT_EQ(Contents(file_), "what the file held");
  }
}

TEST_F(ZEBLinkObjectTest, ADatabaseWithoutADocumentRootImportsNothing) {
  // A database in which no document was set up, so it has no root element to import into.
  host::MemoryDataBase bare;
  const UID resource = bare.NewUID(kLinkResourceBoss);
  QPtr<ILinkResource> held(static_cast<ILinkResource*>(bare.Instantiate(resource, IID_ILINKRESOURCE)));
  held->SetURI(URI(host::FileToURIText(file_).value_or("")));
  const host::LinkedFile linked = Link(file_, {blue_});
  host::AssertLog::Clear();
  // The link object lives in a document that does have a root. The failure therefore shows that
  // the root is sought in the database of the resource passed in.
  EXPECT_EQ(Object(linked.object)->Import(held.get()), kFailure);
  EXPECT_TRUE(host::AssertLog::Contains("iRootElement != nil"));
}

}  // namespace
