// The five resource kinds, reached as every user reaches them: through the
// service registry and IZEBUtils::QueryResourceType.
#include "source/components/zeb/IZEBResourceType.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Commands.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/ServiceRegistry.h"
#include "platform/host/Workspace.h"
#include "source/components/zeb/ZEBResourceKinds.h"
#include "tests/source/zeb/ZEBResourceTest.h"

namespace {

using host::QPtr;
using host::RefAttribute;
using namespace zeb;

constexpr uint32_t kAllKinds[] = {kCharacterStylesTypeID, kParagraphStylesTypeID, kObjectStylesTypeID,
                                  kStrokeStylesTypeID, kSwatchesTypeID};

class ResourceTypesTest : public testsupport::ZEBResourceTest {
 protected:
  void SetUp() override {
    ZEBResourceTest::SetUp();
    s_ = AddSample();
    gradient_ = doc().AddGradient(WideString(u"Sky"), {s_.blue, s_.red});
    mixed_ = doc().AddMixedInk(WideString(u"Mix"), {s_.red});
    kinsoku_ = doc().AddKinsokuTable(WideString(u"Hard"));
  }

  UIDList List(std::vector<UID> uids) {
    UIDList list(doc().DataBase());
    for (UID uid : uids) list.Append(uid);
    return list;
  }
  std::vector<UID> Collect(uint32_t typeID) {
    UIDList out(doc().DataBase());
    Kind(typeID)->CollectResources(doc().DataBase(), out);
    return out.UIDs();
  }
  bool Workspace(uint32_t typeID, UID uid) {
    QPtr<IDOMElement> element = doc().Element(uid);
    return Kind(typeID)->IsWorkspaceResource(element.get()) != kFalse;
  }

  Sample s_{};
  UID gradient_ = 0, mixed_ = 0, kinsoku_ = 0;
};

TEST_F(ResourceTypesTest, KindsAreFoundInRegistryOrderWithTheirTableRows) {
  std::vector<uint32_t> listed;
  for (const QPtr<IZEBResourceType>& kind : ListResourceTypes()) listed.push_back(ResourceTypeIDOf(kind.get()));
  EXPECT_EQ(listed, std::vector<uint32_t>(std::begin(kAllKinds), std::end(kAllKinds)));
  const struct {
    uint32_t typeID;
    const char16_t* file;
    const char16_t* element;
    const char16_t* suffix;
  } rows[] = {
      {kCharacterStylesTypeID, u"charstyles.fvds", u"CharacterStyle", u"_CharacterStyles"},
      {kParagraphStylesTypeID, u"parastyles.fvds", u"ParagraphStyle", u"_ParagraphStyles"},
      {kObjectStylesTypeID, u"objectstyles.fvds", u"ObjectStyle", u"_ObjectStyles"},
      {kStrokeStylesTypeID, u"linestyles.fvds", u"StrokeStyle", u"_StrokeStyles"},
      {kSwatchesTypeID, u"swatches.fvds", u"Swatch", u"_Swatches"},
  };
  for (const auto& row : rows) {
    QPtr<IZEBResourceType> kind = Kind(row.typeID);
    ASSERT_TRUE(kind) << row.typeID;
    uint32_t id = 0, fileType = 0;
    kind->GetResourceTypeID(id);
    kind->GetFileTypeID(fileType);
    EXPECT_EQ(id, row.typeID);
    EXPECT_EQ(fileType, 311u);
    QzString name(WideString(u"left over"));
    kind->GetFileName(true, name);
    EXPECT_EQ(name.GetText(), WideString(u"resources/").Append(WideString(row.file)));
    kind->GetFileName(false, name);
    EXPECT_EQ(name.GetText(), WideString(row.file));
    kind->GetElementName(name);
    EXPECT_EQ(name.GetText(), WideString(row.element));
    EXPECT_EQ(kind->GetSuffix().GetText(), WideString(row.suffix));
  }
  EXPECT_FALSE(Kind(0x4204));
}

TEST_F(ResourceTypesTest, EachKindHandlesExactlyItsOwnResources) {
  const UID para = s_.body;
  ASSERT_EQ(doc().DataBase()->GetClass(s_.emph), doc().DataBase()->GetClass(para)) << "one class for both styles";
  const struct {
    UID uid;
    uint32_t kind;  // 0: none
  } rows[] = {{s_.emph, kCharacterStylesTypeID}, {para, kParagraphStylesTypeID}, {s_.frame, kObjectStylesTypeID},
              {s_.dashed, kStrokeStylesTypeID},  {s_.blue, kSwatchesTypeID},       {s_.tint, kSwatchesTypeID},
              {gradient_, kSwatchesTypeID},    {mixed_, kSwatchesTypeID},      {kinsoku_, 0}};
  for (uint32_t typeID : kAllKinds) {
    QPtr<IZEBResourceType> kind = Kind(typeID);
    for (const auto& row : rows) {
      EXPECT_EQ(kind->HandlesResource(doc().Ref(row.uid)), row.kind == typeID)
          << "kind " << typeID << ", " << doc().Self(row.uid).ToUTF8();
    }
    EXPECT_FALSE(kind->HandlesResource(UIDRef())) << typeID;
  }
}

TEST_F(ResourceTypesTest, StylesCollectTheHierarchyAndTheDefaultStyleOnce) {
  const std::vector<UID> listed = {doc().RootStyle(kParagraphStyleElement), doc().DefaultStyle(kParagraphStyleElement),
                                   s_.body};
  EXPECT_EQ(Collect(kParagraphStylesTypeID), listed);
  QPtr<IStyleGroupManager> group(
      static_cast<IStyleGroupManager*>(doc().Ref(doc().Workspace()).Instantiate(IID_IPARASTYLEGROUP)));
  group->SetHierarchyListsDefault(false);
  EXPECT_EQ(Collect(kParagraphStylesTypeID),
            (std::vector<UID>{doc().RootStyle(kParagraphStyleElement), s_.body, doc().DefaultStyle(kParagraphStyleElement)}));
  // Character styles have no default style; none is made up.
  EXPECT_EQ(Collect(kCharacterStylesTypeID), (std::vector<UID>{doc().RootStyle(kCharacterStyleElement), s_.emph}));
  // The styles kinds append to what the list holds.
  UIDList out = List({s_.blue});
  Kind(kCharacterStylesTypeID)->CollectResources(doc().DataBase(), out);
  EXPECT_EQ(out.Length(), 3u);
}

TEST_F(ResourceTypesTest, OtherKindsCollectTheirLists) {
  EXPECT_EQ(Collect(kObjectStylesTypeID), (std::vector<UID>{doc().RootObjectStyle(), s_.frame}));
  const UID builtIn = doc().AddStrokeStyle(WideString(u"Solid"), kBuiltInStrokeStyleBoss);
  const UID damaged = doc().AddStrokeStyle(WideString(u"Damaged"));
  const UID dotted = doc().AddStrokeStyle(WideString(u"Dotted"));
  QPtr<IStrokeStyleGroup> strokes(
      static_cast<IStrokeStyleGroup*>(doc().Ref(doc().Workspace()).Instantiate(IID_ISTROKESTYLEGROUP)));
  strokes->SetEntryReadable(damaged, false);
  EXPECT_EQ(Collect(kStrokeStylesTypeID), (std::vector<UID>{s_.dashed, dotted})) << builtIn;
  // Swatches start the list afresh.
  UIDList out = List({s_.body});
  Kind(kSwatchesTypeID)->CollectResources(doc().DataBase(), out);
  EXPECT_EQ(out.Length(), 9u);
  EXPECT_EQ(out[0], doc().Swatch(WideString(u"None")));
  EXPECT_LT(out.Location(s_.body), 0);
}

TEST_F(ResourceTypesTest, DependentsAreAddedOnceAfterTheListedOnesOneLevelDeep) {
  const UID lead = doc().AddStyle(kParagraphStyleElement, WideString(u"Lead"), s_.body);
  const UID quote = doc().AddStyle(kParagraphStyleElement, WideString(u"Quote"), s_.body);
  UIDList styles = List({lead, quote});
  Kind(kParagraphStylesTypeID)->AddDependentResources(styles);
  EXPECT_EQ(styles.UIDs(), (std::vector<UID>{lead, quote, s_.body})) << "Body's own parent is not followed";
  Kind(kParagraphStylesTypeID)->AddDependentResources(styles);
  EXPECT_EQ(styles.Length(), 4u);
  UIDList already = List({s_.body, lead});
  Kind(kParagraphStylesTypeID)->AddDependentResources(already);
  EXPECT_EQ(already.UIDs(), (std::vector<UID>{s_.body, lead, doc().DefaultStyle(kParagraphStyleElement)}));

  UIDList frames = List({s_.frame});
  Kind(kObjectStylesTypeID)->AddDependentResources(frames);
  EXPECT_EQ(frames.UIDs(), (std::vector<UID>{s_.frame, doc().RootObjectStyle()}));

  const UID deep = doc().AddTint(WideString(u"Sky 10%"), gradient_, 10);
  UIDList swatches = List({deep, s_.tint});
  Kind(kSwatchesTypeID)->AddDependentResources(swatches);
  EXPECT_EQ(swatches.UIDs(), (std::vector<UID>{deep, s_.tint, gradient_, s_.blue}))
      << "the gradient's stop colours are not followed";

  UIDList strokes = List({s_.dashed});
  Kind(kStrokeStylesTypeID)->AddDependentResources(strokes);
  EXPECT_EQ(strokes.Length(), 1u);
}

TEST_F(ResourceTypesTest, WorkspaceResources) {
  const UID excluded = doc().AddStrokeStyle(WideString(u"Old"), kExcludedStrokeStyleBoss);
  const UID builtIn = doc().AddStrokeStyle(WideString(u"Solid"), kBuiltInStrokeStyleBoss);
  const UID unnamedChar = doc().AddResource(kCharacterStyleElement, {});
  const UID unnamedColor = doc().AddResource(kColorElement, {});
  const struct {
    uint32_t kind;
    UID uid;
    bool expected;
  } rows[] = {
      {kSwatchesTypeID, s_.blue, true},
      {kSwatchesTypeID, doc().Swatch(WideString(u"Paper")), true},  // protected, but in the index
      {kSwatchesTypeID, unnamedColor, true},
      {kSwatchesTypeID, s_.body, false},
      {kStrokeStylesTypeID, s_.dashed, true},
      {kStrokeStylesTypeID, builtIn, false},
      {kStrokeStylesTypeID, excluded, false},
      {kParagraphStylesTypeID, s_.body, true},
      {kParagraphStylesTypeID, doc().RootStyle(kParagraphStyleElement), true},
      {kParagraphStylesTypeID, s_.emph, false},
      {kParagraphStylesTypeID, unnamedChar, true},  // outside the hierarchy, but it has no name
      {kCharacterStylesTypeID, unnamedChar, true},
      {kObjectStylesTypeID, s_.frame, true},
      {kObjectStylesTypeID, s_.body, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Workspace(row.kind, row.uid), row.expected) << row.kind << ", " << doc().Self(row.uid).ToUTF8();
  }
  // An object in no database has no UIDRef, which every kind takes.
  QPtr<IQzUnknown> loose(CreateObject(kStyleBoss, IID_IDOMELEMENT));
  ASSERT_TRUE(loose);
  for (uint32_t typeID : kAllKinds) EXPECT_TRUE(Kind(typeID)->IsWorkspaceResource(loose.get())) << typeID;
}

TEST_F(ResourceTypesTest, Renaming) {
  const struct {
    uint32_t kind;
    UID uid;
    bool expected;
  } rows[] = {
      {kParagraphStylesTypeID, doc().RootStyle(kParagraphStyleElement), false},
      {kParagraphStylesTypeID, s_.emph, false},
      {kParagraphStylesTypeID, s_.body, true},
      {kParagraphStylesTypeID, s_.blue, false},
      {kCharacterStylesTypeID, s_.emph, true},
      {kCharacterStylesTypeID, doc().RootStyle(kCharacterStyleElement), false},
      {kSwatchesTypeID, doc().Swatch(WideString(u"Registration")), false},
      {kSwatchesTypeID, s_.blue, true},
      {kStrokeStylesTypeID, s_.dashed, true},
      {kObjectStylesTypeID, doc().RootObjectStyle(), false},
      {kObjectStylesTypeID, s_.frame, true},
      {kObjectStylesTypeID, s_.body, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Kind(row.kind)->CanRename(doc().Ref(row.uid)) != kFalse, row.expected)
        << row.kind << ", " << doc().Self(row.uid).ToUTF8();
  }
}

TEST_F(ResourceTypesTest, DeletingGoesThroughTheHostAndOnlyForTheRightObjects) {
  IDataBase* db = doc().DataBase();
  EXPECT_EQ(Kind(kParagraphStylesTypeID)->DeleteResource(doc().Ref(s_.blue)), kSuccess);
  EXPECT_TRUE(db->IsValidUID(s_.blue));
  EXPECT_EQ(host::GetCommandControls().processed, 0);

  const UID lead = doc().AddStyle(kParagraphStyleElement, WideString(u"Lead"), s_.body);
  EXPECT_EQ(Kind(kParagraphStylesTypeID)->DeleteResource(doc().Ref(s_.body)), kSuccess);
  EXPECT_FALSE(db->IsValidUID(s_.body));
  EXPECT_EQ(doc().Find(WideString(u"ParagraphStyle/Body")), kInvalidUID);
  ScriptData reference;
  EXPECT_FALSE(doc().Element(lead)->GetAttribute(kBasedOnAttribute, reference)) << "references to it are cleared";
  EXPECT_FALSE(doc().Element(s_.frame)->GetAttribute(kParagraphStyleAttribute, reference));

  // A style of neither type is reported and left alone.
  const UID table = doc().AddStyle(kTableStyleElement, WideString(u"Grid"));
  host::AssertLog::Clear();
  EXPECT_EQ(Kind(kCharacterStylesTypeID)->DeleteResource(doc().Ref(table)), kSuccess);
  EXPECT_TRUE(db->IsValidUID(table));
  EXPECT_EQ(host::AssertLog::Messages(),
            std::vector<std::string>{"iStyleInfo->GetStyleType() == IStyleInfo::kParagraphStyle || "
                                     "iStyleInfo->GetStyleType() == IStyleInfo::kCharacterStyle"});

  EXPECT_EQ(Kind(kStrokeStylesTypeID)->DeleteResource(doc().Ref(s_.dashed)), kSuccess);
  EXPECT_FALSE(db->IsValidUID(s_.dashed));
  EXPECT_EQ(Kind(kSwatchesTypeID)->DeleteResource(doc().Ref(s_.blue)), kSuccess);
  EXPECT_FALSE(db->IsValidUID(s_.blue));
  EXPECT_NE(Kind(kSwatchesTypeID)->DeleteResource(doc().Ref(doc().Swatch(WideString(u"Paper")))), kSuccess);
}

TEST_F(ResourceTypesTest, ObjectStyleDeleteNeedsItsCommandAndItsTarget) {
  IDataBase* db = doc().DataBase();
  host::CommandControls& controls = host::GetCommandControls();
  controls.createFails = true;
  EXPECT_EQ(Kind(kObjectStylesTypeID)->DeleteResource(doc().Ref(s_.frame)), kFailure);
  controls.createFails = false;
  controls.omitUIDData = true;
  EXPECT_EQ(Kind(kObjectStylesTypeID)->DeleteResource(doc().Ref(s_.frame)), kFailure);
  EXPECT_EQ(host::AssertLog::Messages(), std::vector<std::string>{"uidData"});
  EXPECT_EQ(controls.processed, 0);
  EXPECT_TRUE(db->IsValidUID(s_.frame));
  controls.omitUIDData = false;
  controls.processError = 0x4711;
  EXPECT_EQ(Kind(kObjectStylesTypeID)->DeleteResource(doc().Ref(s_.frame)), 0x4711);
  controls.processError = kSuccess;
  EXPECT_EQ(Kind(kObjectStylesTypeID)->DeleteResource(doc().Ref(s_.frame)), kSuccess);
  EXPECT_FALSE(db->IsValidUID(s_.frame));
}

}  // namespace
