// The export policy driven by the host's FVX export, in its collect and
// write passes, and its data.
#include "source/components/zeb/ZEBExportPolicy.h"

#include <expat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/FVXService.h"
#include "platform/host/HostData.h"
#include "platform/host/StreamUtil.h"
#include "source/components/zeb/IZEBExportPolicyData.h"
#include "source/components/zeb/ResourceDependencyHandler.h"
#include "source/components/zeb/ZEBResourceKinds.h"
#include "tests/source/zeb/ZEBResourceTest.h"

namespace {

using host::QPtr;
using host::RefAttribute;

// The start and end tags of an XML text, as expat reports them; empty when
// the text is not well formed.
std::vector<std::string> Tags(const std::string& xml) {
  std::vector<std::string> tags;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &tags);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char**) {
        static_cast<std::vector<std::string>*>(data)->push_back(name);
      },
      [](void* data, const XML_Char* name) {
        static_cast<std::vector<std::string>*>(data)->push_back(std::string("/") + name);
      });
  const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok ? tags : std::vector<std::string>();
}

class ZEBExportPolicyTest : public testsupport::ZEBResourceTest {
 protected:
  void SetUp() override {
    ZEBResourceTest::SetUp();
    blue_ = doc().AddColor(WideString(u"Blue"));
    red_ = doc().AddColor(WideString(u"Red"));
    emph_ = doc().AddStyle(kCharacterStyleElement, WideString(u"Emph"), kInvalidUID,
                           {RefAttribute(kFillColorAttribute, blue_)});
    policy_.reset(static_cast<IFVXExportPolicy*>(CreateObject(kZEBExportPolicyBoss, IID_IFVXEXPORTPOLICY)));
    ASSERT_TRUE(policy_);
    data_ = QPtr<IZEBExportPolicyData>(policy_.get(), IID_IZEBEXPORTPOLICYDATA);
    ASSERT_TRUE(data_);
  }
  void TearDown() override {
    data_.reset();
    policy_.reset();
    ZEBResourceTest::TearDown();
  }

  void SetCollectPass(bool collect) {
    QPtr<IBoolData> boolData(policy_.get(), IID_IBOOLDATA);
    boolData->Set(collect ? kTrue : kFalse);
  }
  // Runs the export and answers what was written.
  HostError Export(const std::vector<UID>& uids, std::string* written) {
    std::vector<QPtr<IDOMElement>> held;
    std::vector<IDOMElement*> elements;
    for (UID uid : uids) {
      held.push_back(doc().Element(uid));
      elements.push_back(held.back().get());
    }
    host::MemoryXferBytes* bytes = nullptr;
    QPtr<IQzStream> stream(host::CreateMemoryStreamWrite(&bytes));
    const HostError result = host::QueryFVXService()->Export(elements, policy_.get(), stream.get(), 1);
    *written = bytes->Bytes();
    return result;
  }
  // Records as the package export makes them.
  void GiveRecords(ResourceDependencyHandler& handler, const std::vector<UID>& uids) {
    std::vector<ResourceMetaInfo> records;
    for (UID uid : uids) {
      for (QPtr<IZEBResourceType>& kind : zeb::ListResourceTypes()) {
        if (!kind->HandlesResource(doc().Ref(uid))) continue;
        QzString href;
        kind->GetFileName(true, href);
        records.push_back({doc().Element(uid), std::move(kind), doc().Self(uid).ToUTF8(), "", href.GetText().ToUTF8()});
        break;
      }
    }
    handler.SetMetaInfo(std::move(records));
  }

  UID blue_ = 0, red_ = 0, emph_ = 0;
  QPtr<IFVXExportPolicy> policy_;
  QPtr<IZEBExportPolicyData> data_;
};

TEST_F(ZEBExportPolicyTest, CollectPassRecordsReferencesAndStopsBeforeWriting) {
  ResourceDependencyHandler handler;
  QPtr<IDOMElement> stale = doc().Element(red_);
  handler.AddDependency(stale.get(), stale.get());
  data_->SetHandler(&handler);
  SetCollectPass(true);
  std::string written;
  EXPECT_EQ(Export({emph_}, &written), kFVXExportStoppedError);
  EXPECT_EQ(written, "");
  EXPECT_EQ(handler.GetCollectStatus(), 0u);
  QPtr<IDOMElement> emph = doc().Element(emph_);
  QPtr<IDOMElement> blue = doc().Element(blue_);
  EXPECT_EQ(handler.ReferencedElements(), (std::vector<IDOMElement*>{emph.get(), blue.get()}))
      << "what was recorded before the pass is gone";
  EXPECT_TRUE(host::AssertLog::Records().empty());
}

TEST_F(ZEBExportPolicyTest, WritePassWrapsTheElementsAndEndsWithTheRecord) {
  ResourceDependencyHandler handler;
  data_->SetHandler(&handler);
  SetCollectPass(true);
  std::string written;
  ASSERT_EQ(Export({emph_}, &written), kFVXExportStoppedError);
  GiveRecords(handler, {blue_, red_, emph_});

  SetCollectPass(false);
  data_->SetResolveReferences(kFalse);
  ASSERT_EQ(Export({blue_, red_, emph_}, &written), kSuccess);
  EXPECT_EQ(written.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?fvx SnippetType=\"DocumentResource\"?>\n"
                         "<SnippetRoot>\n"),
            0u)
      << written;
  std::vector<std::string> tags = Tags(written);
  ASSERT_FALSE(tags.empty()) << written;
  tags.resize(std::min<size_t>(tags.size(), 8));
  EXPECT_EQ(tags, (std::vector<std::string>{"SnippetRoot", "Color", "/Color", "Color", "/Color", "CharacterStyle",
                                            "/CharacterStyle", "x:xmpmeta"}));
  EXPECT_EQ(Tags(written).back(), "/SnippetRoot");
  EXPECT_EQ(handler.ReferencedElements().size(), 2u) << "the write pass records nothing more";
  UIDList uids(doc().DataBase());
  data_->GetUIDs(uids);
  EXPECT_EQ(uids.UIDs(), (std::vector<UID>{blue_, red_, emph_}));
}

TEST_F(ZEBExportPolicyTest, WithoutHandlerTheSnippetIsWrappedAndCarriesNoRecord) {
  std::string written;
  ASSERT_EQ(Export({emph_}, &written), kSuccess);
  EXPECT_EQ(Tags(written), (std::vector<std::string>{"SnippetRoot", "CharacterStyle", "/CharacterStyle", "/SnippetRoot"}))
      << "no referenced element is written: " << written;
  EXPECT_EQ(written.find("xpacket"), std::string::npos);
}

TEST_F(ZEBExportPolicyTest, ConfigurationAndResolving) {
  std::vector<WideString> entries;
  policy_->GetConfigurationPIs(entries);
  policy_->GetConfigurationPIs(entries);
  EXPECT_EQ(entries, (std::vector<WideString>(2, WideString(u"SnippetType=\"DocumentResource\""))));
  WideString type;
  EXPECT_TRUE(policy_->GetFVXType(type));
  EXPECT_EQ(type, WideString(u"fvx"));
  EXPECT_TRUE(policy_->ShouldResolveReferences());
  data_->SetResolveReferences(kFalse);
  EXPECT_FALSE(policy_->ShouldResolveReferences());
  QPtr<IDOMElement> blue = doc().Element(blue_);
  EXPECT_FALSE(policy_->ShouldWriteElement(blue.get()));
}

TEST_F(ZEBExportPolicyTest, UIDsAreKeptOnceInTheOrderAdded) {
  for (UID uid : {7u, 3u, 7u, 5u}) data_->AddUID(uid);
  UIDList out(doc().DataBase());
  out.Append(99);
  data_->GetUIDs(out);
  EXPECT_EQ(out.UIDs(), (std::vector<UID>{7, 3, 5}));
  EXPECT_EQ(out.GetDataBase(), doc().DataBase());
}

}  // namespace
