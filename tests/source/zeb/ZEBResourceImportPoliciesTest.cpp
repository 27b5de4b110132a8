// The three import policies where an incoming resource meets an existing
// one: the default overwrites, the target policy keeps, and the auto-rename
// policy, driven directly as its callers do, renames a clashing resource.
#include "source/components/zeb/ZEBAutoRenameResourceImportPolicy.h"
#include "source/components/zeb/ZEBResourceImportPolicies.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "source/components/zeb/ZEBIDs.h"
#include "tests/source/zeb/ZEBImportTestSupport.h"

namespace {

using host::QPtr;

DOMAttribute Text(ScriptID id, const char16_t* text) { return {id, ScriptData::String(WideString(text))}; }

// Lists the stops in child order, so a comparison checks their number, order and position at once.
// Each location is cut to a whole number to keep the expected text simple: 10.0 becomes "10".
std::vector<std::string> StopLocations(IDOMElement* gradient) {
  std::vector<std::string> locations;
  for (const QPtr<IDOMElement>& stop : gradient->GetChildren()) {
    ScriptData location;
    stop->GetAttribute(kStopLocationAttribute, location);
    locations.push_back(std::to_string(static_cast<int>(location.GetReal())));
  }
  return locations;
}

using ZEBResourceImportPoliciesTest = zebtest::ZEBImportTest;

TEST_F(ZEBResourceImportPoliciesTest, TheDefaultOverwritesAMatchAndPassesOverAProtectedOne) {
  const UID blue = doc().AddColor(WideString(u"Blue"), WideString(u"RGB"), WideString(u"0 0 1"));
  QPtr<IFVXImportPolicy> policy = Policy(kZEBImportPolicyBoss);
  const std::string body =
      "<Color Self=\"Color/Black\" pnam=\"s:Black\" clsp=\"s:RGB\" clvl=\"s:9 9 9\"/>\n"
      "<Color Self=\"Color/Blue\" pnam=\"s:Blue\" clsp=\"s:LAB\" clvl=\"s:30 20 -60\"/>\n";
  ASSERT_EQ(ImportWith(policy.get(), zebtest::ResourceSnippet(body)), kSuccess);
  // The same UID as before: the match was overwritten in place and not replaced by a new swatch,
  // so anything that refers to the UID stays valid.
  EXPECT_EQ(doc().Swatch(WideString(u"Blue")), blue);
  EXPECT_EQ(Attribute(WideString(u"Color/Blue"), kColorValueAttribute).GetString(), WideString(u"30 20 -60"));
  // Black is protected and keeps its value although the snippet brings "9 9 9".
  EXPECT_EQ(Attribute(WideString(u"Color/Black"), kColorValueAttribute).GetString(), WideString(u"0 0 0 100"));
  UIDList imported;
  Results(policy.get())->GetImportedItems(imported);
  // The protected swatch is reported too, since it was matched even though nothing was set on it.
  // The order is that of the snippet.
  EXPECT_EQ(imported.UIDs(), (std::vector<UID>{doc().Swatch(WideString(u"Black")), blue}));
}

TEST_F(ZEBResourceImportPoliciesTest, TheTargetPolicyKeepsAMatchedGradientAndItsStops) {
  const UID blue = doc().AddColor(WideString(u"Blue"), WideString(u"RGB"), WideString(u"0 0 1"));
  // The two stops made here sit at 0 and 100, while the snippet brings 10 and 90, so any stop that
  // was overwritten or added shows up in the list.
  const UID sky = doc().AddGradient(WideString(u"Sky"), {blue, blue});
  QPtr<IFVXImportPolicy> policy = Policy(kZEBResTargetImportPolicyBoss);
  const std::string body =
      "<Color Self=\"Color/Blue\" pnam=\"s:Blue\" clsp=\"s:LAB\" clvl=\"s:1 2 3\"/>\n"
      "<Gradient Self=\"Gradient/Sky\" pnam=\"s:Sky\" gtyp=\"s:radial\">\n"
      "<GradientStop Self=\"u20\" stpc=\"o:Color/Blue\" stpl=\"d:10\"/>\n"
      "<GradientStop Self=\"u21\" stpc=\"o:Color/Blue\" stpl=\"d:90\"/>\n"
      "</Gradient>\n"
      "<Gradient Self=\"Gradient/Dusk\" pnam=\"s:Dusk\">\n"
      "<GradientStop Self=\"u22\" stpc=\"o:Color/Blue\" stpl=\"d:25\"/>\n"
      "</Gradient>\n";
  ASSERT_EQ(ImportWith(policy.get(), zebtest::ResourceSnippet(body)), kSuccess);
  EXPECT_EQ(Attribute(WideString(u"Color/Blue"), kColorValueAttribute).GetString(), WideString(u"0 0 1"));
  // The incoming gradient type was not set either: keeping a match covers attributes it did not
  // have before, not just those that differ.
  EXPECT_EQ(Attribute(WideString(u"Gradient/Sky"), FourCC("gtyp")).GetKind(), ScriptData::Kind::kEmpty);
  QPtr<IDOMElement> skyElement = doc().Element(sky);
  EXPECT_EQ(StopLocations(skyElement.get()), (std::vector<std::string>{"0", "100"}))
      << "the stops below a matched gradient keep their values and are not added again";
  // Dusk matches nothing, so the same policy creates it together with its stop.
  QPtr<IDOMElement> dusk = doc().Element(doc().Find(WideString(u"Gradient/Dusk")));
  ASSERT_TRUE(dusk);
  EXPECT_EQ(StopLocations(dusk.get()), (std::vector<std::string>{"25"}));
  ScriptData stopColor;
  ASSERT_TRUE(dusk->GetChildren()[0]->GetAttribute(kStopColorAttribute, stopColor));
  // The reference by name in the snippet ended up as the UID of the colour that was kept, so a new
  // gradient can hang on an old swatch.
  EXPECT_EQ(stopColor.GetObject(), blue);
  EXPECT_TRUE(host::AssertLog::Records().empty());
}

TEST_F(ZEBResourceImportPoliciesTest, TheTargetPolicySetsAStopFoundBelowAGradientThatMetNone) {
  const UID blue = doc().AddColor(WideString(u"Blue"));
  const UID sky = doc().AddGradient(WideString(u"Sky"), {blue});
  QPtr<IDOMElement> gradient = doc().Element(sky);
  QPtr<IDOMElement> root = doc().Root();
  QPtr<IFVXImportPolicy> policy = Policy(kZEBResTargetImportPolicyBoss);
  // The calls below are made by hand in the order an import makes them: begin, create and end for
  // each element, with the stop's calls nested inside those of its gradient. The policy judges a
  // stop by the gradient that encloses it, so the nesting has to be right.
  policy->OnImportBegin(root.get());
  // The gradient met nothing: its stops have their attributes set.
  policy->OnElementCreateBegin(kGradientElement, {});
  policy->OnElementCreateBegin(kGradientStopElement, {});
  FVXImportHelper stop(kGradientStopElement, {{kStopLocationAttribute, ScriptData::Real(42)}});
  // The gradient has one stop, which is found and returned instead of a second one being added.
  // Its location becomes 42, because only a gradient that was itself matched protects its stops.
  QPtr<IDOMElement> found(policy->OnElementCreate(gradient.get(), stop));
  ASSERT_TRUE(found);
  EXPECT_EQ(StopLocations(gradient.get()), (std::vector<std::string>{"42"}));
  // The stop took over incoming attributes, so references among them that cannot be resolved yet
  // have to be recorded for later.
  EXPECT_TRUE(stop.GetRecordUnresolvedReference());
  policy->OnElementCreateEnd(kGradientStopElement, found.get());
  // Ended with null because the gradient met nothing. The ends come in reverse order of the
  // begins, which closes this gradient before the colour below is handled.
  policy->OnElementCreateEnd(kGradientElement, nullptr);

  // A found resource keeps its own references.
  FVXImportHelper color(kColorElement, {Text(kNameAttribute, u"Blue"), Text(kColorValueAttribute, u"1 1 1")});
  policy->OnElementCreateBegin(kColorElement, {});
  found.reset(policy->OnElementCreate(root.get(), color));
  EXPECT_EQ(GetUID(found.get()), blue);
  // None of the incoming attributes were applied, so recording their references would later change
  // a resource that is meant to stay as it is.
  EXPECT_FALSE(color.GetRecordUnresolvedReference());
  EXPECT_EQ(Attribute(WideString(u"Color/Blue"), kColorValueAttribute).GetString(), WideString(u"0 0 0"));
  policy->OnElementCreateEnd(kColorElement, found.get());
  EXPECT_EQ(policy->OnImportEnd({}), kSuccess);
  EXPECT_TRUE(host::AssertLog::Records().empty());
}

// Holds one policy with its import already begun and drives its rename path element by element.
// The helpers bring in a single resource and return the UID of what it met or became, so each test
// can compare that with the UIDs it set up.
class ZEBAutoRenameTest : public zebtest::ZEBImportTest {
 protected:
  void SetUp() override {
    ZEBImportTest::SetUp();
    policyObject_ = Policy(kZEBAutoRenameImportPolicyBoss);
    // The rename calls are not part of the import policy interface, so the tests need the concrete
    // class.
    policy_ = dynamic_cast<ZEBAutoRenameResourceImportPolicy*>(policyObject_.get());
    ASSERT_NE(policy_, nullptr);
    root_ = doc().Root();
    policy_->OnImportBegin(root_.get());
  }
  // Undoes SetUp in reverse: the root and the policy are let go before the base fixture is torn
  // down, and the plain pointer is cleared before the object behind it is released.
  void TearDown() override {
    root_.reset();
    policy_ = nullptr;
    policyObject_.reset();
    ZEBImportTest::TearDown();
  }

  UID AddColor(const char16_t* name, const char16_t* values) {
    return doc().AddColor(WideString(name), WideString(u"RGB"), WideString(values));
  }
  // One incoming element through the rename path, bracketed as an import would.
  UID Bring(ScriptID type, DOMAttributeList attributes, std::vector<FVXImportHelper::IncomingChild> children = {}) {
    // The helper owns the attributes and children from here on and has to outlive all three policy
    // calls. The end call is made even when no element came back, so that begin and end stay
    // paired for the next element.
    FVXImportHelper helper(type, std::move(attributes), std::move(children));
    policy_->OnElementCreateBegin(type, helper.GetResolvedAttributes());
    QPtr<IDOMElement> element(policy_->OnElementCreateWithName(root_.get(), WideString(u"Tag"), helper));
    policy_->OnElementCreateEnd(type, element.get());
    return GetUID(element.get());
  }
  UID BringColor(const char16_t* name, const char16_t* values) {
    return Bring(kColorElement, {Text(kNameAttribute, name), Text(kColorSpaceAttribute, u"RGB"),
                                 Text(kColorValueAttribute, values)});
  }
  // Gives the name the document holds now, not the one that was asked for. For a UID without an
  // element the data stays empty.
  WideString NameOf(UID uid) {
    QPtr<IDOMElement> element = doc().Element(uid);
    ScriptData name;
    if (element) element->GetAttribute(kNameAttribute, name);
    return name.GetString();
  }

  // Holds the reference that keeps the policy alive; the pointer below only looks at the same
  // object and must not be released.
  QPtr<IFVXImportPolicy> policyObject_;
  ZEBAutoRenameResourceImportPolicy* policy_ = nullptr;
  QPtr<IDOMElement> root_;
};

TEST_F(ZEBAutoRenameTest, AClashMeetsAnIdenticalNumberedNameOrIsCreatedUnderAFreeOne) {
  AddColor(u"Blue", u"0 0 1");
  const UID blue2 = AddColor(u"Blue 2", u"1 0 0");
  const size_t before = ResourceCount();
  // "Blue" exists with 0 0 1, so the incoming 1 0 0 clashes. The numbered names are tried next,
  // and "Blue 2" already has exactly these values, so it is used as it is.
  EXPECT_EQ(BringColor(u"Blue", u"1 0 0"), blue2);
  EXPECT_EQ(ResourceCount(), before) << "nothing is created";
  EXPECT_TRUE(policy_->GetRenameMap().empty());
  // Reusing an identical resource is not a rename, so the map stays empty and there is no need to
  // record Self IDs yet.
  EXPECT_FALSE(policy_->ShouldRecordSelfIDs());

  // 0 1 0 differs from both "Blue" and "Blue 2", so the first free name, "Blue 3", is taken.
  const UID created = BringColor(u"Blue", u"0 1 0");
  ASSERT_NE(created, kInvalidUID);
  EXPECT_EQ(ResourceCount(), before + 1);
  EXPECT_EQ(NameOf(created), WideString(u"Blue 3"));
  ASSERT_EQ(policy_->GetRenameMap().size(), 1u);
  // The map goes from the incoming name to the new name and the UID created, which is how later
  // elements find what became of "Blue".
  const auto& record = policy_->GetRenameMap().begin()->second;
  EXPECT_EQ(policy_->GetRenameMap().begin()->first.GetText(), WideString(u"Blue"));
  EXPECT_EQ(record.newName.GetText(), WideString(u"Blue 3"));
  EXPECT_EQ(record.uid, created);
  EXPECT_TRUE(policy_->ShouldRecordSelfIDs());

  // An incoming "Blue 3" that differs from the one there tries "Blue 2" first.
  EXPECT_EQ(Bring(kColorElement, {Text(kNameAttribute, u"Blue 3"), Text(kColorSpaceAttribute, u"RGB"),
                                  Text(kColorValueAttribute, u"1 0 0")}),
            blue2);
  // A name met as it is stays what it is.
  EXPECT_EQ(BringColor(u"Blue", u"0 0 1"), doc().Swatch(WideString(u"Blue")));
  EXPECT_EQ(policy_->OnImportEnd({}), kSuccess);
  EXPECT_TRUE(host::AssertLog::Records().empty());
}

TEST_F(ZEBAutoRenameTest, NumericSuffixes) {
  struct Case {
    const char16_t* name;
    const char16_t* base;
  };
  // One suffix is removed: digits at the end, together with all the spaces before them. "Red12"
  // has no space and stays, "Red 1 2" loses only the last number, and " 12" stays because nothing
  // would be left for a name.
  const Case cases[] = {
      {u"Red 12", u"Red"}, {u"Red12", u"Red12"}, {u"12", u"12"},     {u"Red", u"Red"},
      {u"Red  7", u"Red"}, {u" 12", u" 12"},     {u"Red 1 2", u"Red 1"}, {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZEBAutoRenameResourceImportPolicy::StripNumericSuffix(WideString(c.name)), WideString(c.base))
        << WideString(c.name).ToUTF8();
  }
}

TEST_F(ZEBAutoRenameTest, IdentityIgnoresSelfAndNameOnlyAndComparesChildrenAndInkNames) {
  const UID blue = AddColor(u"Blue", u"0 0 1");
  const UID red = AddColor(u"Red", u"1 0 0");
  // A colour with one attribute more is not the same colour.
  EXPECT_NE(Bring(kColorElement, {Text(kSelfAttribute, u"Color/Other"), Text(kNameAttribute, u"Blue"),
                                  Text(kColorSpaceAttribute, u"RGB"), Text(kColorValueAttribute, u"0 0 1"),
                                  Text(FourCC("extr"), u"x")}),
            blue);
  // Only Self differs from the existing colour now, and it is left out of the comparison, so the
  // colour is met.
  EXPECT_EQ(Bring(kColorElement, {Text(kSelfAttribute, u"Color/Other"), Text(kNameAttribute, u"Blue"),
                                  Text(kColorSpaceAttribute, u"RGB"), Text(kColorValueAttribute, u"0 0 1")}),
            blue);

  const UID sky = doc().AddGradient(WideString(u"Sky"), {blue, red});
  QPtr<IDOMElement> skyElement = doc().Element(sky);
  std::vector<FVXImportHelper::IncomingChild> stops;
  for (const QPtr<IDOMElement>& stop : skyElement->GetChildren()) {
    // The stops are copied from the existing gradient, so the first attempt differs from it in
    // nothing that is compared.
    stops.push_back({kGradientStopElement, stop->GetAttributes()});
  }
  EXPECT_EQ(Bring(kGradientElement, {Text(kNameAttribute, u"Sky")}, stops), sky);
  // With one stop fewer the gradient's own attributes still agree; only the comparison of children
  // can tell the two apart.
  stops.pop_back();
  const UID fewer = Bring(kGradientElement, {Text(kNameAttribute, u"Sky")}, stops);
  EXPECT_NE(fewer, sky);
  EXPECT_EQ(NameOf(fewer), WideString(u"Sky 2"));

  const UID mix = doc().AddMixedInk(WideString(u"Mix"), {blue});
  const UID mix2 = doc().AddMixedInk(WideString(u"Mix 2"), {blue, red});
  const DOMAttribute inks{kMixedInksAttribute, ScriptData::List({ScriptData::Object(blue), ScriptData::Object(red)})};
  // The incoming inks are blue and red. "Mix" has blue alone and clashes, while "Mix 2" has both
  // and is identical, so the search ends there.
  EXPECT_EQ(Bring(kMixedInkElement, {Text(kNameAttribute, u"Mix"), inks}), mix2);
  EXPECT_NE(Bring(kMixedInkElement, {Text(kNameAttribute, u"Mix")}), mix) << "a mixed ink without inks differs";
  EXPECT_TRUE(host::AssertLog::Records().empty());
}

TEST_F(ZEBAutoRenameTest, AParagraphStyleFindsItsOwnKindAfterACharacterStyle) {
  const UID emph = doc().AddStyle(kCharacterStyleElement, WideString(u"Emph"), kInvalidUID,
                                  {Text(FourCC("ptsz"), u"10")});
  const UID body = doc().AddStyle(kParagraphStyleElement, WideString(u"Body"), kInvalidUID,
                                  {Text(FourCC("ptsz"), u"10")});
  // The character style comes first on purpose: a kind remembered from this call and reused for
  // the paragraph style would make the next one fail.
  const UID emph2 = Bring(kCharacterStyleElement, {Text(kNameAttribute, u"Emph"), Text(FourCC("ptsz"), u"12")});
  EXPECT_NE(emph2, emph);
  EXPECT_EQ(NameOf(emph2), WideString(u"Emph 2"));
  const UID body2 = Bring(kParagraphStyleElement, {Text(kNameAttribute, u"Body"), Text(FourCC("ptsz"), u"12")});
  EXPECT_NE(body2, body) << "the paragraph style is renamed by its own kind, not refused by the character kind";
  EXPECT_EQ(NameOf(body2), WideString(u"Body 2"));
  // A root style may not be renamed: the incoming one meets it.
  const UID root = doc().RootStyle(kCharacterStyleElement);
  EXPECT_EQ(Bring(kCharacterStyleElement, {Text(kNameAttribute, u"[No character style]"), Text(FourCC("ptsz"), u"9")}),
            root);
}

TEST_F(ZEBAutoRenameTest, AnInkFollowsItsRenamedSpotColourOrKeepsItsName) {
  AddColor(u"Spot", u"0 0 1");
  // This rename is what puts "Spot" with its new name "Spot 2" into the map that the ink is looked
  // up in.
  const UID spot2 = BringColor(u"Spot", u"1 1 0");
  ASSERT_EQ(NameOf(spot2), WideString(u"Spot 2"));
  doc().AddResource(kInkElement, {Text(kNameAttribute, u"Spot"), Text(FourCC("inkt"), u"normal")});
  doc().AddResource(kInkElement, {Text(kNameAttribute, u"Other"), Text(FourCC("inkt"), u"normal")});
  // The incoming ink differs from the existing "Spot" ink in its type. It takes its new name from
  // the map instead of searching for a free number, so ink and colour still go by the same name.
  const UID followed = Bring(kInkElement, {Text(kNameAttribute, u"Spot"), Text(FourCC("inkt"), u"opaque")});
  EXPECT_EQ(NameOf(followed), WideString(u"Spot 2"));
  const UID kept = Bring(kInkElement, {Text(kNameAttribute, u"Other"), Text(FourCC("inkt"), u"opaque")});
  ASSERT_NE(kept, kInvalidUID);
  EXPECT_EQ(NameOf(kept), WideString(u"Other")) << "an ink the map does not know keeps its own name";
}

TEST_F(ZEBAutoRenameTest, WithoutAParentNothingIsFound) {
  FVXImportHelper helper(kColorElement, {Text(kNameAttribute, u"Blue")});
  // A null parent is reported and answered with null; the caller gets no element and must be ready
  // for that.
  QPtr<IDOMElement> found(policy_->QueryElementWithName(nullptr, WideString(u"Color"), helper));
  EXPECT_FALSE(found);
  EXPECT_TRUE(host::AssertLog::Contains(
      "ZEBAutoRenameResourceImportPolicy::QueryElementWithName() - Parent element is nil!"));
}

TEST_F(ZEBAutoRenameTest, AnImportKeepsWhatExistsAndAddsWhatItCreatesOnce) {
  const UID blue = AddColor(u"Blue", u"0 0 1");
  const size_t before = ResourceCount();
  const std::string body =
      "<Color Self=\"Color/Blue\" pnam=\"s:Blue\" clsp=\"s:RGB\" clvl=\"s:1 0 0\"/>\n"
      "<Color Self=\"Color/Green\" pnam=\"s:Green\" clsp=\"s:RGB\" clvl=\"s:0 1 0\"/>\n";
  // The fixture's own policy is already in the middle of an import, so a whole import gets a new
  // one.
  QPtr<IFVXImportPolicy> fresh = Policy(kZEBAutoRenameImportPolicyBoss);
  ASSERT_EQ(ImportWith(fresh.get(), zebtest::ResourceSnippet(body)), kSuccess);
  // Only Green is added. The incoming Blue differs from the existing one, but an import through
  // the interface meets it by name and makes no "Blue 2"; the renaming happens only when it is
  // called directly, as in the tests above.
  EXPECT_EQ(ResourceCount(), before + 1);
  EXPECT_EQ(Attribute(WideString(u"Color/Blue"), kColorValueAttribute).GetString(), WideString(u"0 0 1"));
  UIDList imported;
  Results(fresh.get())->GetImportedItems(imported);
  EXPECT_EQ(imported.UIDs(), (std::vector<UID>{blue, doc().Swatch(WideString(u"Green"))}));
}

}  // namespace
