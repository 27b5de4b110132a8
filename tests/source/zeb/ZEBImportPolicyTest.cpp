// The common import policy: where it places incoming elements, what it
// matches them by, what it records of them and how it merges that into the
// results, and that calls out of order are reported without harm.
#include "source/components/zeb/ZEBImportPolicy.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "source/components/zeb/ZEBIDs.h"
#include "tests/source/zeb/ZEBImportTestSupport.h"

namespace {

using host::QPtr;

// Checks the common import policy mostly by playing the importer: a test opens with OnImportBegin,
// asks for dispositions or reports created elements, and closes with OnImportEnd, which hands what
// was gathered to the results data. One test instead sends whole snippets through the FVX service,
// to see the same rules work together. The results are a second interface of the policy object, so
// the two are fetched as a pair. The host's AssertLog is shared state: several tests require it to
// be empty at the end, and the one that provokes repeated reports clears it in between.
constexpr ScriptID kSnippetParent = FourCC("SnPa");

// An empty text still gives an attribute that is present, which the matching cases keep apart from
// one that is absent.
DOMAttribute Text(ScriptID id, const char16_t* text) { return {id, ScriptData::String(WideString(text))}; }

class ZEBImportPolicyTest : public zebtest::ZEBImportTest {
 protected:
  // The base fixture goes first because the policy and the root come from what it prepares. A
  // fatal failure here keeps the test body from running on null pointers.
  void SetUp() override {
    ZEBImportTest::SetUp();
    policy_ = Policy(kZEBImportPolicyBoss);
    ASSERT_TRUE(policy_);
    results_ = Results(policy_.get());
    ASSERT_TRUE(results_);
    root_ = doc().Root();
  }
  // References are dropped before the base fixture tears down the document they were taken from.
  void TearDown() override {
    root_.reset();
    results_.reset();
    policy_.reset();
    ZEBImportTest::TearDown();
  }

  UIDList Imported() {
    UIDList items;
    results_->GetImportedItems(items);
    return items;
  }
  UIDList New() {
    UIDList items;
    results_->GetNewItems(items);
    return items;
  }
  // Reports an element the way the importer would, always as a child of the document's root.
  // `matched` says that the element was already there and was met, so it counts as imported but
  // not as new.
  void Created(UID uid, bool matched) {
    QPtr<IDOMElement> element = doc().Element(uid);
    policy_->OnElementCreated(root_.get(), element.get(), matched ? kTrue : kFalse);
  }

  QPtr<IFVXImportPolicy> policy_;
  QPtr<IZEBImportResultsData> results_;
  QPtr<IDOMElement> root_;
};

// GetElementDisposition opens a nesting level and OnElementEnd closes one, so each case first
// walks down through its ancestors and then back up to level 0.
TEST_F(ZEBImportPolicyTest, DispositionsByNameLevelAndMark) {
  // The import parent is not the document's root, so the two placings differ.
  const UID sky = doc().AddGradient(WideString(u"Sky"), {});
  QPtr<IDOMElement> parent = doc().Element(sky);
  policy_->OnImportBegin(parent.get());
  struct Case {
    std::vector<const char16_t*> ancestors;
    const char16_t* name;
    DOMAttributeList attributes;
    int32_t type;
    ElementDisposition::Choice choice;
    // Compared by identity, and null where the choice names no parent. The table only borrows the
    // pointers; `root_` and `parent` keep the elements alive.
    IDOMElement* chosenParent;
  };
  // The name counts together with the level: xmpmeta is passed over at level 2, directly in the
  // wrapper, but is ordinary content at level 3. An unmarked Color at level 2 goes under the
  // document's root, while one carrying kSnippetParent goes under the parent given to
  // OnImportBegin, even at level 3.
  const Case cases[] = {
      {{}, u"SnippetRoot", {}, 1, ElementDisposition::kPassOver, nullptr},
      {{u"SnippetRoot"}, u"xmpmeta", {}, 1, ElementDisposition::kPassOver, nullptr},
      {{u"SnippetRoot", u"Color"}, u"xmpmeta", {}, 1, ElementDisposition::kCreateInCurrent, nullptr},
      {{u"SnippetRoot"}, u"Color", {Text(kNameAttribute, u"Blue")}, 1, ElementDisposition::kCreateUnder, root_.get()},
      {{u"SnippetRoot", u"Gradient"},
       u"Color",
       {Text(kNameAttribute, u"Blue"), Text(kSnippetParent, u"")},
       1,
       ElementDisposition::kCreateUnder,
       parent.get()},
      {{u"SnippetRoot", u"Gradient"}, u"GradientStop", {}, 1, ElementDisposition::kCreateInCurrent, nullptr},
      {{u"SnippetRoot"}, u"Color", {}, 0, ElementDisposition::kNoChoice, nullptr},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    for (const char16_t* ancestor : c.ancestors) {
      DOMAttributeList none;
      ElementDisposition disposition;
      // The answer for an ancestor is discarded; the call is made because it raises the level.
      policy_->GetElementDisposition(0, WideString(ancestor), none, disposition);
    }
    // The policy edits the list it is given, so it gets a copy and the case keeps the original to
    // compare with.
    DOMAttributeList attributes = c.attributes;
    ElementDisposition disposition(c.type);
    EXPECT_EQ(policy_->GetElementDisposition(kColorElement, WideString(c.name), attributes, disposition), c.choice)
        << i;
    EXPECT_EQ(disposition.GetChoice(), c.choice) << i;
    EXPECT_EQ(disposition.GetParent(), c.chosenParent) << i;
    EXPECT_EQ(host::FindAttribute(attributes, kSnippetParent), nullptr) << i;
    // Only the mark may go: the marked Color enters with two attributes and leaves with one, and
    // the other cases keep their size.
    EXPECT_EQ(attributes.size(), c.attributes.size() - (host::FindAttribute(c.attributes, kSnippetParent) ? 1 : 0))
        << i;
    // The `<=` adds the end of the element itself: two ancestors need three ends. Without it each
    // case would start one level deeper than the last. The name given is arbitrary, as the ends
    // are counted and not paired by name.
    for (size_t level = 0; level <= c.ancestors.size(); ++level) policy_->OnElementEnd(0, WideString(u"x"));
  }
  // Has to come before the surplus end below, which reports on purpose.
  EXPECT_TRUE(host::AssertLog::Records().empty());

  // One end too many is reported and does not take the level below zero.
  policy_->OnElementEnd(0, WideString(u"x"));
  EXPECT_TRUE(host::AssertLog::Contains("fNestingLevel >= 1"));
  DOMAttributeList none;
  ElementDisposition wrapper;
  // Had the surplus end left the level at -1, these two calls would put Color at level 1 instead
  // of 2, and it would not be placed under the root.
  policy_->GetElementDisposition(0, WideString(u"SnippetRoot"), none, wrapper);
  ElementDisposition resource;
  policy_->GetElementDisposition(kColorElement, WideString(u"Color"), none, resource);
  EXPECT_EQ(resource.GetChoice(), ElementDisposition::kCreateUnder) << "the resource is still at level 2";
}

// ShouldCompareAttributes answers whether an existing element may be matched at all, and fills the
// list of attributes that have to agree.
TEST_F(ZEBImportPolicyTest, SwatchesAndGradientsMatchByNameOrColour) {
  struct Case {
    ScriptID type;
    DOMAttributeList attributes;
    bool16 answer;
    DOMAttributeList comparison;
  };
  const DOMAttribute space = Text(kColorSpaceAttribute, u"RGB");
  const DOMAttribute value = Text(kColorValueAttribute, u"0 0 1");
  // A name, when there is one, is the whole comparison, so Blue ignores its space and value. A
  // Color with an empty name is compared by space, value and the empty name, in that order, though
  // they arrive as name, value, space. With no name attribute at all it is never compared, even
  // with space and value present. An empty name still serves for a tint but not for a gradient.
  const Case cases[] = {
      {kColorElement, {space, Text(kNameAttribute, u"Blue"), value}, kTrue, {Text(kNameAttribute, u"Blue")}},
      {kColorElement,
       {Text(kNameAttribute, u""), value, space},
       kTrue,
       {space, value, Text(kNameAttribute, u"")}},
      {kTintElement, {Text(kNameAttribute, u"")}, kTrue, {Text(kNameAttribute, u"")}},
      {kColorElement, {space, value}, kFalse, {}},
      {kGradientElement, {Text(kNameAttribute, u"Sky")}, kTrue, {Text(kNameAttribute, u"Sky")}},
      {kGradientElement, {Text(kNameAttribute, u"")}, kFalse, {}},
      {kCharacterStyleElement, {Text(kNameAttribute, u"Emph")}, kTrue, {Text(kNameAttribute, u"Emph")}},
      {kGradientStopElement, {value}, kFalse, {}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    DOMAttributeList comparison;
    EXPECT_EQ(policy_->ShouldCompareAttributes(cases[i].type, cases[i].attributes, comparison), cases[i].answer) << i;
    // Fatal, because the loop below indexes both lists by the same position.
    ASSERT_EQ(comparison.size(), cases[i].comparison.size()) << i;
    for (size_t k = 0; k < comparison.size(); ++k) {
      EXPECT_EQ(comparison[k].id, cases[i].comparison[k].id) << i;
      EXPECT_TRUE(comparison[k].value.IsEqual(cases[i].comparison[k].value)) << i;
    }
  }
}

TEST_F(ZEBImportPolicyTest, MergesSortAndDeduplicateOrAdoptIntoEmptyResults) {
  const UID a = doc().AddColor(WideString(u"A"));
  const UID b = doc().AddColor(WideString(u"B"));
  const UID c = doc().AddColor(WideString(u"C"));
  // The merged lists expected below are in UID order, so the test depends on a < b < c.
  ASSERT_LT(a, b);
  ASSERT_LT(b, c);

  // Empty results take the lists as they are, in the order of the import.
  policy_->OnImportBegin(root_.get());
  // The higher UID is reported first; otherwise an adopted list and a sorted one would look the
  // same.
  Created(c, false);
  Created(a, true);
  ASSERT_EQ(policy_->OnImportEnd({}), kSuccess);
  EXPECT_EQ(Imported().UIDs(), (std::vector<UID>{c, a}));
  EXPECT_EQ(New().UIDs(), (std::vector<UID>{c}));

  // Held results merge: {c, a} with {b, a} and {c} with {b}.
  policy_ = Policy(kZEBImportPolicyBoss);
  // Must follow the new policy, since the old pointer still leads to the results of the first
  // object.
  results_ = Results(policy_.get());
  UIDList held(doc().DataBase());
  held.Append(c);
  held.Append(a);
  results_->SetImportedItems(held);
  UIDList heldNew(doc().DataBase());
  heldNew.Append(c);
  results_->SetNewItems(heldNew);
  // pA and qA hold equal text in two separate strings, which lets the check tell merging by
  // identity from merging by text.
  auto pA = std::make_shared<const WideString>(u"Color/A");
  auto qA = std::make_shared<const WideString>(u"Color/A");
  auto pB = std::make_shared<const WideString>(u"Color/B");
  results_->SetNames({pB, pA});
  policy_->OnImportBegin(root_.get());
  Created(b, false);
  Created(a, true);
  // Four names come together, pB and pA held and pA and qA incoming. They are sorted by text, and
  // pA, present on both sides, stays once, which leaves three.
  ASSERT_EQ(policy_->OnImportEnd({pA, qA}), kSuccess);
  EXPECT_EQ(Imported().UIDs(), (std::vector<UID>{a, b, c}));
  EXPECT_EQ(New().UIDs(), (std::vector<UID>{b, c}));
  FVXImportNames names;
  results_->GetNames(names);
  // Shared pointers compare by address, so this also fixes which of the two equal texts comes
  // first.
  EXPECT_EQ(names, (FVXImportNames{pA, qA, pB})) << "the same string once, equal texts kept apart";
  EXPECT_TRUE(host::AssertLog::Records().empty());
}

TEST_F(ZEBImportPolicyTest, OnlyNamedElementsAreRecordedAndAMatchOnce) {
  const UID unnamed = doc().AddResource(kColorElement, {Text(kColorSpaceAttribute, u"RGB")});
  const UID empty = doc().AddResource(kColorElement, {Text(kNameAttribute, u"")});
  const UID matched = doc().AddColor(WideString(u"Matched"));
  const UID created = doc().AddColor(WideString(u"Created"));
  policy_->OnImportBegin(root_.get());
  Created(unnamed, false);
  // An empty name is treated like a missing one, even when the element was matched.
  Created(empty, true);
  Created(matched, true);
  Created(matched, true);
  Created(created, false);
  // A null element is passed over without a report, as the empty log at the end confirms.
  policy_->OnElementCreated(root_.get(), nullptr, kFalse);
  ASSERT_EQ(policy_->OnImportEnd({}), kSuccess);
  EXPECT_EQ(Imported().UIDs(), (std::vector<UID>{matched, created}));
  EXPECT_EQ(New().UIDs(), (std::vector<UID>{created}));
  IZEBImportResultsData::SelfIDList selfIDs;
  results_->GetSelfIDs(selfIDs);
  EXPECT_TRUE(selfIDs.empty()) << "the common policy records no Self IDs";
  EXPECT_TRUE(host::AssertLog::Records().empty());
}

TEST_F(ZEBImportPolicyTest, AnAbortReachesNothingInTheResults) {
  const UID blue = doc().AddColor(WideString(u"Blue"));
  policy_->OnImportBegin(root_.get());
  Created(blue, false);
  policy_->OnImportAbort();
  // Read before any OnImportEnd, so it shows that the abort itself hands nothing over.
  EXPECT_TRUE(Imported().IsEmpty());
  // What follows an abort starts from nothing.
  ASSERT_EQ(policy_->OnImportEnd({}), kSuccess);
  // Had the abort kept its record of Blue, the end above would have merged it now.
  EXPECT_TRUE(Imported().IsEmpty());
}

TEST_F(ZEBImportPolicyTest, CallsOutOfOrderAreReportedAndHarmless) {
  // An end with no begin finds the stack empty. The call must report that and return rather than
  // pop.
  policy_->OnElementCreateEnd(kColorElement, nullptr);
  EXPECT_TRUE(host::AssertLog::Contains("fAttributeSettingStack.size () > 0"));
  // The next call reports the same text, so without this its check would pass on the earlier
  // message.
  host::AssertLog::Clear();
  ASSERT_EQ(policy_->OnImportEnd({}), kSuccess);
  EXPECT_TRUE(host::AssertLog::Contains("fAttributeSettingStack.size () > 0"));
  host::AssertLog::Clear();
  policy_->OnImportBegin(nullptr);
  EXPECT_TRUE(host::AssertLog::Contains("parent != nil"));
  // Left open on purpose: the import end then finds an entry remaining on the stack, the opposite
  // of the fault above, and still answers success.
  policy_->OnElementCreateBegin(kGradientElement, {});
  ASSERT_EQ(policy_->OnImportEnd({}), kSuccess);
  EXPECT_TRUE(host::AssertLog::Contains("fAttributeSettingStack.size () == 0"));
  // Without results data the merge is reported and passed over.
  host::AssertLog::Clear();
  constexpr ClassID kBarePolicyBoss = 0x7E570301;
  // Declares a class that has the policy interface and nothing else, so asking it for results data
  // yields null.
  host::DeclareClass({kBarePolicyBoss, false, {{IID_IFVXIMPORTPOLICY, kZEBResourceImportPolicyImpl}}});
  QPtr<IFVXImportPolicy> bare = Policy(kBarePolicyBoss);
  ASSERT_TRUE(bare);
  // A proper begin keeps the stack balanced, so that the missing results data is the single
  // message in the exact list below.
  bare->OnImportBegin(root_.get());
  EXPECT_EQ(bare->OnImportEnd({}), kSuccess);
  EXPECT_EQ(host::AssertLog::Messages(), (std::vector<std::string>{"iImportResultsData != nil"}));
}

TEST_F(ZEBImportPolicyTest, ASnippetIsPlacedUnderTheRootWithoutItsWrapperAndPacket) {
  EXPECT_TRUE(policy_->AcceptsSnippetType(QzString(WideString(u"DocumentResource"))));
  // The snippet type is compared with regard to case.
  EXPECT_FALSE(policy_->AcceptsSnippetType(QzString(WideString(u"documentresource"))));
  const size_t before = ResourceCount();
  // A well-formed snippet of another type is refused before anything is placed.
  EXPECT_EQ(ImportWith(policy_.get(), zebtest::ResourceSnippet("<Color Self=\"Color/Sea\" pnam=\"s:Sea\"/>\n",
                                                               "Other")),
            kFVXNotASnippetError);
  EXPECT_EQ(ResourceCount(), before);

  // Sea is new. Black is in the document already and is met by name. The third colour has no name,
  // so it cannot be matched and is made. The last sits inside the packet and is passed over with
  // it. Four colours therefore add two resources.
  const std::string body =
      "<Color Self=\"Color/Sea\" pnam=\"s:Sea\" clsp=\"s:RGB\" clvl=\"s:0 0 1\"/>\n"
      "<Color Self=\"Color/Black\" pnam=\"s:Black\"/>\n"
      "<Color Self=\"u7\" clsp=\"s:LAB\" clvl=\"s:50 0 0\"/>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<Color Self=\"Color/InPacket\" pnam=\"s:InPacket\"/></rdf:RDF></x:xmpmeta>\n";
  ASSERT_EQ(ImportWith(policy_.get(), zebtest::ResourceSnippet(body)), kSuccess);
  EXPECT_EQ(ResourceCount(), before + 2) << "the unnamed colour is placed, the packet's content is not";
  EXPECT_EQ(doc().Find(WideString(u"Color/InPacket")), kInvalidUID);
  const UID sea = doc().Swatch(WideString(u"Sea"));
  ASSERT_NE(sea, kInvalidUID);
  EXPECT_EQ(Imported().UIDs(), (std::vector<UID>{sea, doc().Swatch(WideString(u"Black"))}))
      << "an unnamed resource is in no list";
  EXPECT_EQ(New().UIDs(), (std::vector<UID>{sea}));
  FVXImportNames names;
  results_->GetNames(names);
  // The names hold the Self of each colour that came through, in snippet order, so u7 is among
  // them although it is in neither UID list.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(*names[0], WideString(u"Color/Sea"));
  EXPECT_EQ(*names[2], WideString(u"u7"));
  EXPECT_TRUE(host::AssertLog::Records().empty());
}

TEST_F(ZEBImportPolicyTest, ResultsDataSetsGetsAndClears) {
  UIDList items(doc().DataBase());
  // The UIDs are plain numbers here; the test looks none of them up.
  items.Append(5);
  results_->SetImportedItems(items);
  results_->SetNewItems(items);
  results_->SetSelfIDs({{WideString(u"Color/A"), 5}});
  results_->SetSecondarySelfIDs({{WideString(u"Color/B"), 6}});
  results_->SetNames({std::make_shared<const WideString>(u"Color/A")});
  IZEBImportResultsData::SelfIDList secondary;
  results_->GetSecondarySelfIDs(secondary);
  EXPECT_EQ(secondary, (IZEBImportResultsData::SelfIDList{{WideString(u"Color/B"), 6}}));
  results_->Clear();
  EXPECT_TRUE(Imported().IsEmpty());
  EXPECT_TRUE(New().IsEmpty());
  FVXImportNames names;
  results_->GetNames(names);
  EXPECT_TRUE(names.empty());
  // `secondary` still holds the pair read earlier, so an empty list also proves that the getter
  // replaces the contents rather than adding to them.
  results_->GetSecondarySelfIDs(secondary);
  EXPECT_TRUE(secondary.empty());
}

}  // namespace
