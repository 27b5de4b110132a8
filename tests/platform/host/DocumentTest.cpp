// The stand-in's document model: elements, Self, containers, the views and
// utilities over them, deleting, and persistence through the database.
#include "platform/host/Document.h"

#include <gtest/gtest.h>

#include "platform/host/Commands.h"
#include "platform/host/DataLinks.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ObjectStyleUtils.h"
#include "platform/host/ResourceViews.h"
#include "platform/host/ServiceRegistry.h"
#include "platform/host/Session.h"
#include "platform/host/StrokeStyleUtils.h"
#include "platform/host/SwatchUtils.h"
#include "tests/source/HostTest.h"

namespace {

using host::Document;
using host::QPtr;
using host::RefAttribute;

// The cast from the untyped result is unchecked, so T has to be the interface that iid stands for;
// a mismatched pair still compiles.
template <class T>
QPtr<T> Utils(InterfaceID iid) {
  return QPtr<T>(static_cast<T*>(UtilsBoss::QueryUtils(iid)));
}

// The style containers are interfaces of the document's workspace, not of its root element, so the
// reference goes through Workspace(). T and iid have to agree here too, because the cast is
// unchecked.
template <class T>
QPtr<T> Container(const Document& doc, InterfaceID iid) {
  return QPtr<T>(static_cast<T*>(doc.Ref(doc.Workspace()).Instantiate(iid)));
}

class DocumentTest : public testsupport::HostDocumentTest {
 protected:
  // The base fixture is set up first, so that the Document constructor runs in a host that is
  // already prepared.
  void SetUp() override {
    HostDocumentTest::SetUp();
    doc_ = std::make_unique<Document>();
  }
};

TEST_F(DocumentTest, NewDocumentHoldsTheBuiltInResources) {
  for (const char16_t* name : {u"None", u"Paper", u"Black", u"Registration"}) {
    // A missing swatch stops the test at the assertion, because a reference built from kInvalidUID
    // would make the protection check below meaningless.
    const UID swatch = doc().Swatch(WideString(name));
    ASSERT_NE(swatch, kInvalidUID) << WideString(name).ToUTF8();
    EXPECT_TRUE(Utils<ISwatchUtils>(IID_ISWATCHUTILS)->IsProtected(doc().Ref(swatch)));
  }
  EXPECT_EQ(doc().Self(doc().RootStyle(kParagraphStyleElement)), WideString(u"ParagraphStyle/[No paragraph style]"));
  EXPECT_EQ(doc().Self(doc().DefaultStyle(kParagraphStyleElement)), WideString(u"ParagraphStyle/[Basic Paragraph]"));
  // Character styles have no default in a new document, and kInvalidUID is how that is reported.
  // Paragraph styles do have one, which is why other tests can base a style on it.
  EXPECT_EQ(doc().DefaultStyle(kCharacterStyleElement), kInvalidUID);
  EXPECT_EQ(doc().Self(doc().RootObjectStyle()), WideString(u"ObjectStyle/[None]"));
  QPtr<IDOMElement> root = doc().Root();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetElementType(), kDocumentElement);
  // This counts every direct child of the root, so adding or dropping a built-in resource there
  // changes the number.
  EXPECT_EQ(root->GetChildren().size(), 8u);
}

TEST_F(DocumentTest, SelfIsTypeAndNameOnceThenTheUIDAndNeverChanges) {
  // Both colors ask for the same name. The first takes Color/Blue, and the second has to fall back
  // to its UID, because a Self identifies one element.
  const UID first = doc().AddColor(WideString(u"Blue"));
  const UID second = doc().AddColor(WideString(u"Blue"));
  const UID unnamed = doc().AddResource(kColorElement, {});
  EXPECT_EQ(doc().Self(first), WideString(u"Color/Blue"));
  char hex[16];
  // The fallback Self is the letter u followed by the UID in lower-case hex without padding, so a
  // UID of 31 gives u1f.
  std::snprintf(hex, sizeof hex, "u%x", second);
  EXPECT_EQ(doc().Self(second), WideString::FromUTF8(hex));
  std::snprintf(hex, sizeof hex, "u%x", unnamed);
  EXPECT_EQ(doc().Self(unnamed), WideString::FromUTF8(hex));

  QPtr<IDOMElement> blue = doc().Element(first);
  // One call tries to change both Self and name. It reports success, yet only the name changes:
  // Self stays Color/Blue, so references that were written with it still find the element.
  ASSERT_EQ(blue->SetAttributes({{kSelfAttribute, ScriptData::String(WideString(u"Color/Red"))},
                                 {kNameAttribute, ScriptData::String(WideString(u"Red"))}},
                                0),
            kSuccess);
  EXPECT_EQ(doc().Self(first), WideString(u"Color/Blue"));
  ScriptData name;
  ASSERT_TRUE(blue->GetAttribute(kNameAttribute, name));
  EXPECT_EQ(name.GetString(), WideString(u"Red"));
  // Lookup goes by Self and not by the current name, so the element is still found under Blue
  // after being renamed to Red.
  EXPECT_EQ(doc().Find(WideString(u"Color/Blue")), first);
}

TEST_F(DocumentTest, ElementsAreOneObjectPerResourceAndProtectedOnesRefuseChanges) {
  const UID blue = doc().AddColor(WideString(u"Blue"));
  QPtr<IDOMElement> a = doc().Element(blue);
  QPtr<IDOMElement> b = doc().Element(blue);
  // Both pointers are still held here, so equal addresses mean one shared object and not memory
  // that was freed and used again.
  EXPECT_EQ(a.get(), b.get());
  QPtr<IDOMElement> paper = doc().Element(doc().Swatch(WideString(u"Paper")));
  // Paper is protected. Only the refusal is pinned down, not which error code reports it.
  EXPECT_NE(paper->SetAttributes({{kColorValueAttribute, ScriptData::String(WideString(u"1 1 1 1"))}}, 0), kSuccess);
}

TEST_F(DocumentTest, ChildrenOnlyWhereTheyBelong) {
  const UID blue = doc().AddColor(WideString(u"Blue"));
  const UID gradient = doc().AddGradient(WideString(u"Sky"), {blue, doc().Swatch(WideString(u"Paper"))});
  ASSERT_NE(gradient, kInvalidUID);
  // Each color passed to AddGradient becomes one stop below the gradient, so two colors give two
  // children.
  EXPECT_EQ(doc().Element(gradient)->GetChildren().size(), 2u);
  QPtr<IDOMElement> root = doc().Root();
  // Three refusals, each answered with null: a known type under the wrong parent, a type that does
  // not exist, and a stop below a color, which is not a gradient.
  EXPECT_EQ(root->CreateChildElement(kGradientStopElement, {}), nullptr);
  EXPECT_EQ(root->CreateChildElement(FourCC("????"), {}), nullptr);
  EXPECT_EQ(doc().Element(blue)->CreateChildElement(kGradientStopElement, {}), nullptr);
}

TEST_F(DocumentTest, ViewsReadTheAttributes) {
  const UID body = doc().AddStyle(kParagraphStyleElement, WideString(u"Body"), doc().DefaultStyle(kParagraphStyleElement));
  const UID emph = doc().AddStyle(kCharacterStyleElement, WideString(u"Emph"));
  const UID table = doc().AddStyle(kTableStyleElement, WideString(u"Grid"));
  // Expected values for each style: only Body was given a parent, so the other two have to answer
  // kInvalidUID for the style they are based on.
  const struct {
    UID uid;
    int32_t type;
    UID basedOn;
  } rows[] = {{body, IStyleInfo::kParagraphStyle, doc().DefaultStyle(kParagraphStyleElement)},
              {emph, IStyleInfo::kCharacterStyle, kInvalidUID},
              {table, IStyleInfo::kTableStyle, kInvalidUID}};
  for (const auto& row : rows) {
    // All three kinds of style share one boss class, so the class cannot tell them apart;
    // GetStyleType has to.
    EXPECT_EQ(GetClass(doc().Element(row.uid).get()), kStyleBoss);
    QPtr<IStyleInfo> info(static_cast<IStyleInfo*>(doc().Ref(row.uid).Instantiate(IID_ISTYLEINFO)));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetStyleType(), row.type);
    EXPECT_EQ(info->GetBasedOn(), row.basedOn);
  }
  QPtr<IResourceName> name(static_cast<IResourceName*>(doc().Ref(emph).Instantiate(IID_IRESOURCENAME)));
  EXPECT_EQ(name->GetName().GetText(), WideString(u"Emph"));

  const UID frame = doc().AddObjectStyle(WideString(u"Frame"), doc().RootObjectStyle());
  QPtr<IObjectStyleUtils> objectUtils = Utils<IObjectStyleUtils>(IID_IOBJECTSTYLEUTILS);
  // The root object style carries a rename test value that counts as flagged, while a style added
  // later does not, even though it is based on the root.
  for (const auto& [uid, flagged] : {std::pair{doc().RootObjectStyle(), true}, std::pair{frame, false}}) {
    QPtr<IObjectStyleData> data(static_cast<IObjectStyleData*>(doc().Ref(uid).Instantiate(IID_IOBJECTSTYLEDATA)));
    ASSERT_TRUE(data);
    // IsFlagged answers with the host's own boolean type, so it is compared with kFalse to get a
    // plain bool before the two sides are matched.
    EXPECT_EQ(objectUtils->IsFlagged(data->GetRenameTestValue()) != kFalse, flagged);
  }
}

TEST_F(DocumentTest, ContainersListTheirKindInCreationOrder) {
  const UID body = doc().AddStyle(kParagraphStyleElement, WideString(u"Body"));
  QPtr<IStyleGroupManager> paragraphs = Container<IStyleGroupManager>(doc(), IID_IPARASTYLEGROUP);
  UIDList listed(doc().DataBase());
  paragraphs->GetStyleHierarchy(listed, IID_ISTYLEINFO);
  // The root style comes first, then the default, then added styles in the order they were made.
  // The comparison is exact, so a change of order fails as well.
  EXPECT_EQ(listed.UIDs(), (std::vector<UID>{doc().RootStyle(kParagraphStyleElement),
                                             doc().DefaultStyle(kParagraphStyleElement), body}));
  paragraphs->SetHierarchyListsDefault(false);
  // A fresh list is used, so the count cannot include entries from the first call. Of the three
  // styles only the default drops out, which leaves two.
  UIDList without(doc().DataBase());
  paragraphs->GetStyleHierarchy(without, IID_ISTYLEINFO);
  EXPECT_EQ(without.Length(), 2u);

  const UID dashed = doc().AddStrokeStyle(WideString(u"Dashed"));
  // Naming the boss class makes this a built-in stroke style. Dashed was added without one and is
  // tested below as a custom style.
  const UID solid = doc().AddStrokeStyle(WideString(u"Solid"), kBuiltInStrokeStyleBoss);
  QPtr<IStrokeStyleUtils> strokes = Utils<IStrokeStyleUtils>(IID_ISTROKESTYLEUTILS);
  QPtr<IStrokeStyleGroup> list(strokes->QueryStrokeStyleList(doc().DataBase()));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->GetCount(), 2);
  ClassID cls = 0;
  UID uid = 0;
  // Entries count from zero in creation order, so Dashed is 0 and Solid is 1. The class and the
  // UID come back through the last two arguments.
  ASSERT_TRUE(list->GetNthEntry(1, cls, uid));
  EXPECT_EQ(cls, kBuiltInStrokeStyleBoss);
  EXPECT_EQ(uid, solid);
  EXPECT_FALSE(strokes->TestStrokeStyle(cls, uid));
  EXPECT_TRUE(strokes->TestStrokeStyle(kCustomStrokeStyleBoss, dashed));
  // An unreadable entry can no longer be fetched by index, but it stays in the list: Find still
  // reports it. Code that walks the list has to cope with a failing GetNthEntry in the middle.
  list->SetEntryReadable(dashed, false);
  EXPECT_FALSE(list->GetNthEntry(0, cls, uid));
  EXPECT_TRUE(list->Find(kStrokeStyleKey, dashed));
  // Find needs the right key as well as the UID; the same style under the next key is not found.
  EXPECT_FALSE(list->Find(kStrokeStyleKey + 1, dashed));
}

TEST_F(DocumentTest, SwatchDependentsFollowReferencesIntoStops) {
  const UID blue = doc().AddColor(WideString(u"Blue"));
  const UID red = doc().AddColor(WideString(u"Red"));
  const UID tint = doc().AddTint(WideString(u"Blue 50%"), blue, 50);
  // Red is used by two stops, but the expected dependents are red and blue: each swatch is listed
  // once, at the place of its first use.
  const UID gradient = doc().AddGradient(WideString(u"Sky"), {red, blue, red});
  const UID mixed = doc().AddMixedInk(WideString(u"Mix"), {blue, red});
  QPtr<ISwatchUtils> utils = Utils<ISwatchUtils>(IID_ISWATCHUTILS);
  const struct {
    UID swatch;
    std::vector<UID> dependents;
  } rows[] = {{blue, {}}, {tint, {blue}}, {gradient, {red, blue}}, {mixed, {blue, red}}};
  for (const auto& row : rows) {
    // The list starts without a database, and GetDependents has to fill it in. That holds even for
    // Blue, whose list stays empty.
    UIDList out;
    utils->GetDependents(doc().Ref(row.swatch), out);
    EXPECT_EQ(out.UIDs(), row.dependents) << row.swatch;
    EXPECT_EQ(out.GetDataBase(), doc().DataBase());
  }
  QPtr<ISwatchIndex> index = Utils<ISwatchIndex>(IID_ISWATCHINDEX);
  EXPECT_GE(index->Location(doc().DataBase(), tint), 0);
  // A negative location means that the UID is not a swatch; a paragraph style serves as the
  // example.
  EXPECT_LT(index->Location(doc().DataBase(), doc().RootStyle(kParagraphStyleElement)), 0);
}

TEST_F(DocumentTest, DeletingASwatchPointsItsReferencesAtNone) {
  const UID blue = doc().AddColor(WideString(u"Blue"));
  const UID tint = doc().AddTint(WideString(u"Blue 50%"), blue, 50);
  // Blue is now used in two ways, as the base color of a tint and as the fill color of a character
  // style, so both kinds of reference are covered when it is deleted.
  const UID emph = doc().AddStyle(kCharacterStyleElement, WideString(u"Emph"), kInvalidUID,
                                  {RefAttribute(kFillColorAttribute, blue)});
  QPtr<ISwatchUtils> utils = Utils<ISwatchUtils>(IID_ISWATCHUTILS);
  QPtr<ISwatchList> list(utils->QuerySwatchList(doc().DataBase()));
  QPtr<ISwatchDeleteUtils> deleter = Utils<ISwatchDeleteUtils>(IID_ISWATCHDELETEUTILS);
  UIDList paper(doc().DataBase());
  paper.Append(doc().Swatch(WideString(u"Paper")));
  // Paper is protected, so its deletion has to fail. It is tried first, while Blue is still in
  // place.
  EXPECT_NE(deleter->DeleteSwatches(list.get(), paper, 0, 1, 0), kSuccess);
  UIDList target(doc().DataBase());
  target.Append(blue);
  ASSERT_EQ(deleter->DeleteSwatches(list.get(), target, 0, 1, 0), kSuccess);
  // The deletion has to show everywhere: in the database, in the swatch list that was fetched
  // before it, and in the lookup by Self.
  EXPECT_FALSE(doc().DataBase()->IsValidUID(blue));
  EXPECT_LT(list->Location(blue), 0);
  EXPECT_EQ(doc().Find(WideString(u"Color/Blue")), kInvalidUID);
  const UID none = doc().Swatch(WideString(u"None"));
  for (const auto& [uid, attribute] : {std::pair{tint, kBaseColorAttribute}, std::pair{emph, kFillColorAttribute}}) {
    ScriptData value;
    ASSERT_TRUE(doc().Element(uid)->GetAttribute(attribute, value));
    // The attributes are kept and now name the None swatch, so neither element is left pointing at
    // a deleted UID.
    EXPECT_EQ(value.GetObject(), none);
  }
}

TEST_F(DocumentTest, DeleteCommandsRemoveTheStyleAndClearReferences) {
  const UID body = doc().AddStyle(kParagraphStyleElement, WideString(u"Body"));
  // Lead is based on Body, so deleting Body leaves a reference that has to be dealt with.
  const UID lead = doc().AddStyle(kParagraphStyleElement, WideString(u"Lead"), body);
  QPtr<ICommand> command(CmdUtils::CreateCommand(kDeleteParaStyleCmdBoss));
  ASSERT_TRUE(command);
  // The command is told what to delete through a data interface on its own boss, which has to be
  // filled before the command is processed.
  QPtr<IUIDData> data(command.get(), IID_IUIDDATA);
  data->Set(doc().Ref(body));
  EXPECT_EQ(CmdUtils::ProcessCommand(command.get()), kSuccess);
  EXPECT_FALSE(doc().DataBase()->IsValidUID(body));
  ScriptData basedOn;
  // Unlike a deleted swatch, which is replaced by None, a deleted parent style leaves no
  // substitute: the attribute is gone and GetAttribute answers false.
  EXPECT_FALSE(doc().Element(lead)->GetAttribute(kBasedOnAttribute, basedOn));
  UIDList listed(doc().DataBase());
  Container<IStyleGroupManager>(doc(), IID_IPARASTYLEGROUP)->GetStyleHierarchy(listed, IID_ISTYLEINFO);
  EXPECT_LT(listed.Location(body), 0);

  // These switches make the host misbehave on purpose. With the first, a command is created but
  // lacks its UID data interface; with the second, creation itself gives null. Callers have to
  // check for both.
  host::GetCommandControls().omitUIDData = true;
  QPtr<ICommand> bare(CmdUtils::CreateCommand(kDeleteObjectStyleCmdBoss));
  ASSERT_TRUE(bare);
  EXPECT_FALSE(QPtr<IUIDData>(bare.get(), IID_IUIDDATA));
  host::GetCommandControls().createFails = true;
  EXPECT_FALSE(QPtr<ICommand>(CmdUtils::CreateCommand(kDeleteParaStyleCmdBoss)));
}

TEST_F(DocumentTest, ServiceRegistryListsProvidersInDeclarationOrder) {
  constexpr ServiceID kService = 0x7E5700A0;
  // The class with the higher ID is declared first, so a registry that sorted by ID would return
  // 0x7E5700A1 as its first provider and fail below.
  host::DeclareClass({0x7E5700A2, false, {}, {kService}});
  host::DeclareClass({0x7E5700A1, false, {}, {kService}});
  QPtr<IServiceRegistry> registry(GetExecutionContextSession(), IID_ISERVICEREGISTRY);
  ASSERT_TRUE(registry);
  ASSERT_EQ(registry->GetServiceProviderCount(kService), 2);
  QPtr<IQzUnknown> first(registry->QueryNthServiceProvider(kService, 0));
  EXPECT_EQ(GetClass(first.get()), 0x7E5700A2u);
  // There are two providers, at 0 and 1, so index 2 is just past the end and gives null.
  EXPECT_FALSE(QPtr<IQzUnknown>(registry->QueryNthServiceProvider(kService, 2)));
  EXPECT_TRUE(QPtr<IQzUnknown>(registry->QueryServiceProviderByClassID(kBuiltInStrokeStyleService, kBuiltInStrokeStyleBoss)));
  // Looking up by class also checks the service: the custom stroke style class is not a provider
  // of the built-in service, so the answer is null.
  EXPECT_FALSE(QPtr<IQzUnknown>(registry->QueryServiceProviderByClassID(kBuiltInStrokeStyleService, kCustomStrokeStyleBoss)));
}

TEST_F(DocumentTest, DataLinksTellStatusAndFile) {
  doc().AddLink(WideString(u"/pics/a.png"));
  doc().AddLink(WideString(u"/pics/b.png"), 3);
  doc().AddLink(WideString(u"/pics/c.png"), 0, 0x123);
  doc().AddLink(WideString(u"/pics/d.png"), 0, kSuccess, false);
  QPtr<IDataLinkList> links(static_cast<IDataLinkList*>(doc().RootRef().Instantiate(IID_IDATALINKLIST)));
  ASSERT_EQ(links->GetCount(), 4);
  // One row for each link, in the order they were added. The last row matters most: GetNameInfo
  // succeeds and there is still no file, so callers have to check the file pointer and not only
  // the error.
  const struct {
    int32_t status;
    HostError error;
    bool hasFile;
  } rows[] = {{0, kSuccess, true}, {3, kSuccess, true}, {0, 0x123, false}, {0, kSuccess, false}};
  for (int32_t i = 0; i < 4; ++i) {
    QPtr<IDataLink> link(static_cast<IDataLink*>(links->GetNthLinkRef(i).Instantiate(IID_IDATALINK)));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->GetStatus(0, 0, 0), rows[i].status);
    NameInfo info;
    WideString type;
    EXPECT_EQ(link->GetNameInfo(info, type), rows[i].error);
    EXPECT_EQ(info.GetFile() != nullptr, rows[i].hasFile) << i;
  }
}

// Elements write their attributes back when released; a document read back
// from its saved bytes has the same resources, references and containers.
TEST_F(DocumentTest, ResourcesSurviveSaveAndRestart) {
  const UID blue = doc().AddColor(WideString(u"Blue"));
  const UID mixed = doc().AddMixedInk(WideString(u"Mix"), {blue});
  const UID gradient = doc().AddGradient(WideString(u"Sky"), {blue});
  // Save and Restart belong to the in-memory database and not to the interface that DataBase()
  // returns, hence the cast.
  auto* db = static_cast<host::MemoryDataBase*>(doc().DataBase());
  const std::string saved = db->Save();
  // The same database object is loaded again from its own bytes, so the UIDs taken before the
  // restart are still the right ones to ask for.
  ASSERT_TRUE(db->Restart(saved));
  EXPECT_EQ(doc().Self(blue), WideString(u"Color/Blue"));
  ScriptData inks;
  ASSERT_TRUE(doc().Element(mixed)->GetAttribute(kMixedInksAttribute, inks));
  ASSERT_EQ(inks.GetList().size(), 1u);
  // The reference inside a list attribute has to survive too, not only a reference that is an
  // attribute's whole value.
  EXPECT_EQ(inks.GetList()[0].GetObject(), blue);
  EXPECT_EQ(doc().Element(gradient)->GetChildren().size(), 1u);
  EXPECT_TRUE(Utils<ISwatchUtils>(IID_ISWATCHUTILS)->IsProtected(doc().Ref(doc().Swatch(WideString(u"Black")))));
  QPtr<ISwatchList> list(Utils<ISwatchUtils>(IID_ISWATCHUTILS)->QuerySwatchList(doc().DataBase()));
  // Seven is the four built-in swatches plus Blue, Mix and Sky. The gradient's stop is an element
  // of its own but not a swatch, so it adds nothing.
  EXPECT_EQ(list->GetCount(), 7);
}

}  // namespace
