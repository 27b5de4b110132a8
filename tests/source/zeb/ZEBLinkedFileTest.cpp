// A document linked to a resource file, used as a user would: the file is
// written by another document's resource export, the link is updated after
// the file gained and lost resources, the update is undone and redone, the
// link is exported and brought into a second document, and the link
// objects' data outlives a save and a restart of the host.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Assert.h"
#include "platform/host/Document.h"
#include "platform/host/StreamUtil.h"
#include "source/components/zeb/IJobBagPrefs.h"
#include "tests/source/zeb/ZEBLinkTestSupport.h"

namespace {

using host::CommandProcessor;
using host::Document;
using host::QPtr;
using host::RefAttribute;

class ZEBLinkedFileTest : public zebtest::ZEBLinkTest {
 protected:
  void SetUp() override {
    ZEBLinkTest::SetUp();
    file_ = File("shared resources.fvjb");
  }

  // Writes the resources of `source` named by their Self into the file, as
  // a resource export does.
  void ExportTo(Document& source, const std::vector<const char16_t*>& selves) {
    UIDList resources(source.DataBase());
    for (const char16_t* self : selves) resources.Append(source.Find(WideString(self)));
    QPtr<IQzStream> stream(StreamUtil::CreateFileStreamWrite(file_));
    ASSERT_TRUE(stream);
    ASSERT_EQ(Utils()->ExportResources(0, resources, stream.get()), kSuccess);
    stream->Close();
  }
  static void SetImportOptions(uint32_t options) {
    QPtr<IJobBagPrefs> prefs(GetExecutionContextSession(), IID_IJOBBAGPREFS);
    prefs->SetImportOptions(options);
  }
  static std::vector<UID> UIDsIn(Document& target, const std::vector<const char16_t*>& selves) {
    std::vector<UID> uids;
    for (const char16_t* self : selves) uids.push_back(target.Find(WideString(self)));
    return uids;
  }
  static bool Has(Document& target, const char16_t* self) { return target.Find(WideString(self)) != kInvalidUID; }

  FVFile file_;
};

TEST_F(ZEBLinkedFileTest, AnUpdateBringsWhatTheFileGainedAndDeletesWhatItLostUnlessItIsStillUsed) {
  Document source;
  source.AddColor(WideString(u"Blue"), WideString(u"RGB"), WideString(u"0 0 1"));
  const UID red = source.AddColor(WideString(u"Red"), WideString(u"RGB"), WideString(u"1 0 0"));
  source.AddColor(WideString(u"Gold"));
  source.AddColor(WideString(u"Lilac"));
  source.AddStyle(kParagraphStyleElement, WideString(u"Body"), kInvalidUID, {RefAttribute(kFillColorAttribute, red)});
  const std::vector<const char16_t*> first{u"Color/Blue", u"Color/Red", u"Color/Gold", u"Color/Lilac",
                                           u"ParagraphStyle/Body"};
  ASSERT_NO_FATAL_FAILURE(ExportTo(source, first));

  SetImportOptions(1);
  const host::LinkedFile linked = Link(file_);
  ASSERT_EQ(host::ImportLink(doc().DataBase(), linked.link), kSuccess);
  for (const char16_t* self : first) EXPECT_TRUE(Has(doc(), self)) << WideString(self).ToUTF8();
  // What the link stands for, as placing it would record; a style of the
  // document's own uses Gold, and a second file stands for Blue.
  Data(linked.object)->SetUIDs(UIDsIn(doc(), first));
  doc().AddStyle(kParagraphStyleElement, WideString(u"Local"), kInvalidUID,
                 {RefAttribute(kFillColorAttribute, doc().Swatch(WideString(u"Gold")))});
  const host::LinkedFile other = Link(Write("other.fvjb", ""), UIDsIn(doc(), {u"Color/Blue"}));
  ASSERT_NE(other.link, kInvalidUID);
  const UID lilac = doc().Swatch(WideString(u"Lilac"));

  // The file loses Blue, Gold and Lilac and gains Green.
  source.AddColor(WideString(u"Green"));
  ASSERT_NO_FATAL_FAILURE(ExportTo(source, {u"Color/Red", u"Color/Green", u"ParagraphStyle/Body"}));
  ASSERT_EQ(host::ImportLink(doc().DataBase(), linked.link), kSuccess);
  EXPECT_TRUE(Has(doc(), u"Color/Green")) << "gained";
  EXPECT_FALSE(Has(doc(), u"Color/Lilac")) << "lost and used by nothing";
  EXPECT_TRUE(Has(doc(), u"Color/Gold")) << "a style uses it";
  EXPECT_TRUE(Has(doc(), u"Color/Blue")) << "the other file stands for it";
  EXPECT_TRUE(Has(doc(), u"Color/Red") && Has(doc(), u"ParagraphStyle/Body"));
  EXPECT_EQ(CommandProcessor::UndoName(doc().DataBase()), "Update Link");

  ASSERT_TRUE(CommandProcessor::Undo(doc().DataBase()));
  EXPECT_EQ(doc().Swatch(WideString(u"Lilac")), lilac) << "back under its UID";
  EXPECT_FALSE(Has(doc(), u"Color/Green"));
  ASSERT_TRUE(CommandProcessor::Redo(doc().DataBase()));
  EXPECT_FALSE(Has(doc(), u"Color/Lilac"));
  EXPECT_TRUE(Has(doc(), u"Color/Green"));

  // Without the option to update links, an update only brings things in.
  ASSERT_TRUE(CommandProcessor::Undo(doc().DataBase()));
  SetImportOptions(0);
  ASSERT_EQ(host::ImportLink(doc().DataBase(), linked.link), kSuccess);
  EXPECT_TRUE(Has(doc(), u"Color/Green"));
  EXPECT_EQ(doc().Swatch(WideString(u"Lilac")), lilac);
  EXPECT_EQ(host::AssertLog::Messages(), std::vector<std::string>{});
}

TEST_F(ZEBLinkedFileTest, AnExportedLinkBringsTheSameResourcesIntoASecondDocumentAndOutlivesARestart) {
  const Sample s = AddSample();
  const host::LinkedFile linked = Link(file_, {s.emph, s.frame});
  ASSERT_EQ(host::ExportLink(doc().DataBase(), linked.link), kSuccess);
  EXPECT_TRUE(file_.Exists());

  std::string saved;
  std::vector<UID> arrived;
  const std::vector<const char16_t*> selves{u"Color/Blue",        u"Tint/Blue 50%",     u"CharacterStyle/Emph",
                                            u"ParagraphStyle/Body", u"StrokeStyle/Dashed", u"ObjectStyle/Frame"};
  UID object = kInvalidUID;
  {
    Document second;
    const host::LinkedFile there = host::LinkFile(second.DataBase(), file_, kZEBLinkObjectBoss);
    ASSERT_NE(there.link, kInvalidUID);
    ASSERT_EQ(host::ImportLink(second.DataBase(), there.link), kSuccess);
    for (const char16_t* self : selves) EXPECT_TRUE(Has(second, self)) << WideString(self).ToUTF8();
    EXPECT_FALSE(Has(second, u"Color/Red")) << "nothing the link does not stand for";
    arrived = UIDsIn(second, selves);
    QPtr<IZEBLinkObjectData> data(
        static_cast<IZEBLinkObjectData*>(second.Ref(there.object).Instantiate(IID_IZEBLINKOBJECTDATA)));
    data->SetUIDs(arrived);
    data->SetImportPolicy(kZEBResTargetImportPolicyBoss);
    object = there.object;
    saved = static_cast<host::MemoryDataBase*>(second.DataBase())->Save();
  }

  doc_.reset();
  ASSERT_TRUE(SaveAndRestart());
  Document restored;
  ASSERT_TRUE(static_cast<host::MemoryDataBase*>(restored.DataBase())->Restart(saved));
  QPtr<IZEBLinkObjectData> data(
      static_cast<IZEBLinkObjectData*>(restored.Ref(object).Instantiate(IID_IZEBLINKOBJECTDATA)));
  ASSERT_TRUE(data);
  std::vector<UID> uids;
  data->GetUIDs(uids);
  EXPECT_EQ(uids, arrived);
  ClassID policy = 0;
  EXPECT_EQ(data->GetImportPolicy(policy), kZEBResTargetImportPolicyBoss);
  QPtr<ILinkObject> linkObject(static_cast<ILinkObject*>(restored.Ref(object).Instantiate(IID_ILINKOBJECT)));
  ASSERT_TRUE(linkObject);
  ASSERT_EQ(linkObject->GetLinks().size(), 1u);
  EXPECT_EQ(host::ImportLink(restored.DataBase(), linkObject->GetLinks().front()), kSuccess)
      << "the restored link updates again";
  EXPECT_EQ(host::AssertLog::Messages(), std::vector<std::string>{});
}

}  // namespace
