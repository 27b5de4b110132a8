// The stand-in's FVX import: what a policy is asked and in which order, how
// incoming references find their targets within a run of imports, what
// refuses a snippet before anything is placed, and the host services the
// import comes with (policy helper, ID registry, name splitting, front
// document, script objects).
#include "platform/host/FVXImport.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Document.h"
#include "platform/host/FVXImportPolicyHelper.h"
#include "platform/host/FVXScriptUtils.h"
#include "platform/host/FVXService.h"
#include "platform/host/FrontDocument.h"
#include "platform/host/IDRegistry.h"
#include "platform/host/Script.h"
#include "platform/host/StreamUtil.h"
#include "tests/source/HostTest.h"

namespace {

using host::Document;
using host::QPtr;

constexpr ClassID kLoggingPolicyBoss = 0x7E570201;
constexpr ImplementationID kLoggingPolicyImpl = 0x7E572201;

// What the fixture and the policies share. Policies are made by class ID through CreateObject, so
// a test cannot hand them arguments; they read their switches and write their events here instead.
struct Log {
  std::vector<std::string> events;
  bool accept = true;
  // Whether a found element keeps its own references.
  bool keepFound = false;
  // Found elements take the incoming attributes.
  bool overwrite = false;
};
// Points to the running fixture's log from SetUp to TearDown. The policy uses it without a null
// check, so a policy must not be called outside that span.
Log* gLog = nullptr;

std::string Text(const WideString& text) { return text.ToUTF8(); }

// Passes over the document element and places everything else where the
// host suggests, logging each call.
class LoggingPolicy final : public CFVXImportPolicy {
 public:
  explicit LoggingPolicy(IQzUnknown* boss) : CFVXImportPolicy(boss) {}

  bool16 AcceptsSnippetType(const QzString& type) override {
    // Logged before the answer is given, so a refused snippet still leaves this one event.
    Add("accepts " + Text(type.GetText()));
    return gLog->accept;
  }
  void OnImportBegin(IDOMElement*) override { Add("begin"); }
  HostError OnImportEnd(const FVXImportNames& names) override {
    std::string text = "end";
    for (const auto& name : names) text += " " + Text(*name);
    Add(text);
    return kSuccess;
  }
  void OnImportAbort() override { Add("abort"); }
  int32_t GetElementDisposition(ScriptID, const WideString& name, DOMAttributeList&,
                                ElementDisposition& disposition) override {
    Add("disposition " + Text(name));
    // The depth rises here and falls in OnElementEnd, and the two are paired even for tags that
    // are skipped. Root is at depth 1 and is passed over; a Color below it makes the depth 2 and
    // is created, and its end brings the depth back to 1 for the next sibling.
    return ++depth_ == 1 ? disposition.PassOver() : disposition.CreateInCurrent();
  }
  void OnElementCreateBegin(ScriptID id, const DOMAttributeList&) override { Add("create " + host::ScriptIDText(id)); }
  IDOMElement* OnElementCreate(IDOMElement* parent, FVXImportHelper& helper) override {
    // A null result lets the import create a new element; an element that is returned is reported
    // as matched instead.
    IDOMElement* found = QueryElement(parent, helper);
    // Stops the import from remembering this element's open references, so they are not filled in
    // later when their targets are placed.
    if (found && gLog->keepFound) helper.SetRecordUnresolvedReference(kFalse);
    // Only attributes whose references are already resolved are applied, so a reference that is
    // still open leaves the old value in place.
    if (found && gLog->overwrite) static_cast<void>(found->SetAttributes(helper.GetResolvedAttributes(), 1));
    return found;
  }
  void OnElementCreated(IDOMElement*, IDOMElement* element, bool16 matched) override {
    Add(std::string(matched ? "matched " : "created ") + Text(host::GetSelf(element)));
  }
  void OnElementNotCreated(IDOMElement*, ScriptID id) override { Add("not created " + host::ScriptIDText(id)); }
  void OnElementCreateEnd(ScriptID id, IDOMElement*) override { Add("create end " + host::ScriptIDText(id)); }
  void OnElementEnd(ScriptID, const WideString& name) override {
    --depth_;
    Add("element end " + Text(name));
  }

 private:
  static void Add(std::string event) { gLog->events.push_back(std::move(event)); }
  // Belongs to one policy object. The fixture's Import makes a new policy for each snippet, so the
  // count starts at zero every time.
  int depth_ = 0;
};

// The body goes inside Root, which the policy passes over, so its elements land directly in the
// document. The type goes into the processing instruction that the policy is asked about.
std::string Snippet(const std::string& body, const std::string& type = "Test") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?fvx SnippetType=\"" + type + "\"?>\n<Root>\n" + body +
         "</Root>\n";
}

class FVXImportTest : public testsupport::HostDocumentTest {
 protected:
  void SetUp() override {
    HostDocumentTest::SetUp();
    ASSERT_TRUE(Register<LoggingPolicy>(kLoggingPolicyImpl));
    // The helper is declared on the same boss as the policy, so it can be queried from a policy
    // object.
    host::DeclareClass({kLoggingPolicyBoss,
                        false,
                        {{IID_IFVXIMPORTPOLICY, kLoggingPolicyImpl},
                         {IID_IFVXIMPORTPOLICYHELPER, kFVXImportPolicyHelperImpl}}});
    gLog = &log_;
    doc_ = std::make_unique<Document>();
  }
  void TearDown() override {
    // The document goes first, while the log and the host that it was built in are still there.
    doc_.reset();
    gLog = nullptr;
    HostDocumentTest::TearDown();
  }

  static QPtr<IFVXService> Service() { return host::QueryFVXService(); }

  // Prepares and imports one snippet into `doc` with a fresh policy.
  HostError Import(const std::string& markup, Document& doc) {
    QPtr<IQzStream> stream(host::CreateMemoryStreamRead(markup));
    QPtr<IFVXImportContext> context(
        static_cast<IFVXImportContext*>(CreateObject(kFVXImportContextBoss, IID_IFVXIMPORTCONTEXT)));
    // A snippet that cannot be prepared returns before a policy exists, so its log stays empty. A
    // refusal by the policy comes from Import further down.
    if (const HostError prepared = Service()->Prepare(stream.get(), context.get()); prepared != kSuccess) {
      return prepared;
    }
    QPtr<IQzUnknown> policy(CreateObject(kLoggingPolicyBoss, IID_IFVXIMPORTPOLICY));
    QPtr<IDOMElement> root = doc.Root();
    // The context is not passed on. The service finds the prepared snippet again by its stream, so
    // both calls need the same stream object.
    return Service()->Import(root.get(), policy.get(), stream.get(), 0, 0, 0);
  }
  HostError Import(const std::string& markup) { return Import(markup, *doc_); }

  QPtr<IDOMElement> Element(const char16_t* self) { return doc_->Element(doc_->Find(WideString(self))); }
  // An element that does not exist and an attribute that is not set both give an empty value.
  ScriptData Attribute(const char16_t* self, ScriptID id) {
    ScriptData value;
    QPtr<IDOMElement> element = Element(self);
    if (element) element->GetAttribute(id, value);
    return value;
  }

  Log log_;
};

TEST_F(FVXImportTest, PolicyCallsAreNestedAndBalancedAndUnknownTagsAreSkippedWhole) {
  const std::string body =
      "<Color Self=\"Color/Sea\" pnam=\"s:Sea\" clsp=\"s:RGB\" clvl=\"s:0 0 1\"/>\n"
      "<Gradient Self=\"Gradient/Dusk\" pnam=\"s:Dusk\">\n"
      "<GradientStop Self=\"u9\" stpc=\"o:Color/Sea\" stpl=\"d:0\"/>\n"
      "<Unknown a=\"not a value\"><Color Self=\"Color/Hidden\" pnam=\"s:Hidden\"/></Unknown>\n"
      "</Gradient>\n"
      "<Tint Self=\"Tint/Nowhere\" pnam=\"s:Nowhere\" bclr=\"o:Color/Missing\"/>\n";
  ASSERT_EQ(Import(Snippet(body)), kSuccess);
  // The stop has no name, so its Self comes from the UID it gets when placed and not from the
  // incoming u9. It can only be read after the import has run.
  auto StopSelf = [&] {
    QPtr<IDOMElement> dusk = Element(u"Gradient/Dusk");
    return dusk && !dusk->GetChildren().empty() ? Text(host::GetSelf(dusk->GetChildren()[0].get())) : "";
  };
  // A child's events lie between its parent's created and create end. Unknown gets a disposition
  // and an element end but no create calls, and the Color inside it causes no call at all. The
  // last event names the elements placed at the top level, so the stop is missing from it.
  const std::vector<std::string> expected = {
      "accepts Test",
      "begin",
      "disposition Root",
      "disposition Color",
      "create colr",
      "created Color/Sea",
      "create end colr",
      "element end Color",
      "disposition Gradient",
      "create grad",
      "created Gradient/Dusk",
      "disposition GradientStop",
      "create gstp",
      "created " + StopSelf(),
      "create end gstp",
      "element end GradientStop",
      "disposition Unknown",
      "element end Unknown",
      "create end grad",
      "element end Gradient",
      "disposition Tint",
      "create tint",
      "created Tint/Nowhere",
      "create end tint",
      "element end Tint",
      "element end Root",
      "end Color/Sea Gradient/Dusk Tint/Nowhere",
  };
  EXPECT_EQ(log_.events, expected);
  EXPECT_EQ(doc_->Find(WideString(u"Color/Hidden")), kInvalidUID) << "nothing below an unknown tag is placed";
  QPtr<IDOMElement> dusk = Element(u"Gradient/Dusk");
  ASSERT_TRUE(dusk);
  ASSERT_EQ(dusk->GetChildren().size(), 1u);
  ScriptData stop;
  // The stop refers to a color placed earlier in the same snippet, so it has to hold that color's
  // UID.
  ASSERT_TRUE(dusk->GetChildren()[0]->GetAttribute(kStopColorAttribute, stop));
  EXPECT_EQ(stop.GetObject(), doc_->Find(WideString(u"Color/Sea")));
  EXPECT_EQ(Attribute(u"Tint/Nowhere", kBaseColorAttribute).GetKind(), ScriptData::Kind::kEmpty)
      << "a reference that resolves nowhere is left out";
}

TEST_F(FVXImportTest, ReferencesResolveAcrossTheStreamsOfARunAndForwardInOne) {
  // Opens a run, in which what one import placed or matched stays known to the next. The two
  // imports below depend on it.
  Service()->ImportBegin();
  // Incoming Blue meets the document's own Blue under another Self.
  doc_->AddColor(WideString(u"Blue"));
  // Tint/Pale refers to a color that only comes after it. Color/Theirs carries the name Blue, so
  // it is matched with the document's own Blue instead of being created.
  ASSERT_EQ(Import(Snippet("<Tint Self=\"Tint/Pale\" pnam=\"s:Pale\" bclr=\"o:Color/Later\"/>\n"
                           "<Color Self=\"Color/Later\" pnam=\"s:Later\"/>\n"
                           "<Color Self=\"Color/Theirs\" pnam=\"s:Blue\"/>\n")),
            kSuccess);
  // The fill color names Color/Theirs, a Self that no element in the document has, so only the
  // memory of the first import can resolve it. Color/Gone resolves nowhere.
  ASSERT_EQ(Import(Snippet("<CharacterStyle Self=\"CharacterStyle/Emph\" pnam=\"s:Emph\" "
                           "fcol=\"o:Color/Theirs\" scol=\"o:Tint/Pale\" kins=\"o:Color/Gone\"/>\n")),
            kSuccess);
  Service()->ImportEnd();
  EXPECT_EQ(Attribute(u"Tint/Pale", kBaseColorAttribute).GetObject(), doc_->Find(WideString(u"Color/Later")))
      << "a reference to an element later in the snippet is set once it is placed";
  EXPECT_EQ(Attribute(u"CharacterStyle/Emph", kFillColorAttribute).GetObject(), doc_->Swatch(WideString(u"Blue")))
      << "a reference to what an earlier snippet matched finds the match";
  EXPECT_EQ(Attribute(u"CharacterStyle/Emph", FourCC("scol")).GetObject(), doc_->Find(WideString(u"Tint/Pale")));
  EXPECT_EQ(Attribute(u"CharacterStyle/Emph", kKinsokuAttribute).GetKind(), ScriptData::Kind::kEmpty);
  // The matched color kept its own Self; the incoming one was not taken over.
  EXPECT_EQ(doc_->Find(WideString(u"Color/Theirs")), kInvalidUID);

  // Outside a run, nothing of the last one is remembered.
  ASSERT_EQ(Import(Snippet("<Tint Self=\"Tint/Other\" pnam=\"s:Other\" bclr=\"o:Color/Theirs\"/>\n")), kSuccess);
  // The same reference that worked within the run now stays empty, because the match was forgotten
  // when the run ended.
  EXPECT_EQ(Attribute(u"Tint/Other", kBaseColorAttribute).GetKind(), ScriptData::Kind::kEmpty);
}

TEST_F(FVXImportTest, ReferencesResolveThroughTheRegistryThenTheTargetsSelf) {
  const UID mine = doc_->AddColor(WideString(u"Mine"));
  QPtr<IDOMElement> element = doc_->Element(mine);
  // Registered under a name that is not the color's Self, so only the registry can lead from it to
  // Mine.
  host::QueryIDRegistry()->Register(WideString(u"Color/Registered"), element.get());
  Document other;
  // Declared after the other document, so this element is released before the document it belongs
  // to.
  QPtr<IDOMElement> elsewhere = other.Element(other.AddColor(WideString(u"Elsewhere")));
  // The registry now gives an element of another document for Color/Mine. The import has to pass
  // over it and find the target's own element by its Self.
  host::QueryIDRegistry()->Register(WideString(u"Color/Mine"), elsewhere.get());
  ASSERT_EQ(Import(Snippet("<Tint Self=\"Tint/A\" pnam=\"s:A\" bclr=\"o:Color/Registered\"/>\n"
                           "<Tint Self=\"Tint/B\" pnam=\"s:B\" bclr=\"o:Color/Mine\"/>\n")),
            kSuccess);
  EXPECT_EQ(Attribute(u"Tint/A", kBaseColorAttribute).GetObject(), mine);
  EXPECT_EQ(Attribute(u"Tint/B", kBaseColorAttribute).GetObject(), mine)
      << "a registered element of another document does not count";
}

TEST_F(FVXImportTest, FoundElementsCanKeepTheirReferences) {
  const UID red = doc_->AddColor(WideString(u"Red"));
  const UID tint = doc_->AddTint(WideString(u"Soft"), red, 30);
  // With both switches on, a matched element takes the incoming values but does not have its open
  // references filled in later.
  log_.keepFound = true;
  log_.overwrite = true;
  Service()->ImportBegin();
  // Green comes after the tint, so the base color is still open when the tint is matched. The tint
  // value goes from 30 to 70, but the base color stays red although Green is placed a moment
  // later.
  ASSERT_EQ(Import(Snippet("<Tint Self=\"Tint/Soft\" pnam=\"s:Soft\" tnvl=\"d:70\" bclr=\"o:Color/Green\"/>\n"
                           "<Color Self=\"Color/Green\" pnam=\"s:Green\"/>\n")),
            kSuccess);
  Service()->ImportEnd();
  QPtr<IDOMElement> soft = doc_->Element(tint);
  ScriptData value;
  ASSERT_TRUE(soft->GetAttribute(kTintValueAttribute, value));
  EXPECT_EQ(value.GetReal(), 70);
  ASSERT_TRUE(soft->GetAttribute(kBaseColorAttribute, value));
  EXPECT_EQ(value.GetObject(), red) << "the open reference was not recorded";
}

TEST_F(FVXImportTest, SnippetsThatDoNotReadOrAreRefusedPlaceNothing) {
  // The number of children before each attempt; a refused snippet must not change it, not even by
  // the elements that come before the fault.
  const size_t before = doc_->Root()->GetChildren().size();
  struct Case {
    std::string markup;
    HostError error;
    std::vector<std::string> events;
  };
  // Cutting at 90 characters ends the text inside the Color tag, and the next case lacks the
  // closing tag. Without the processing instruction there is no snippet type. A bad value or an
  // unknown attribute name is found after begin but before any disposition, so the good Color/A
  // ahead of it is not placed either.
  const Case cases[] = {
      {"not markup", kFVXNotASnippetError, {}},
      {Snippet("<Color Self=\"Color/A\" pnam=\"s:A\"/>\n").substr(0, 90), kFVXNotASnippetError, {}},
      {Snippet("<Color Self=\"Color/A\" pnam=\"s:A\">\n"), kFVXNotASnippetError, {}},
      {"<Root><Color Self=\"Color/A\" pnam=\"s:A\"/></Root>", kFVXNoSnippetTypeError, {}},
      {Snippet("<Color Self=\"Color/A\" pnam=\"s:A\"/>\n", "Other"), kFVXNotASnippetError, {"accepts Other"}},
      {Snippet("<Color Self=\"Color/A\" pnam=\"s:A\"/><Color Self=\"Color/B\" pnam=\"i:x\"/>\n"),
       kFVXBadValueError,
       {"accepts Test", "begin", "abort"}},
      {Snippet("<Color Self=\"Color/A\" pnam=\"s:A\" colour=\"s:B\"/>\n"), kFVXBadValueError,
       {"accepts Test", "begin", "abort"}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    log_.events.clear();
    // The policy refuses only the case whose type is Other, so every other error comes from the
    // snippet itself.
    log_.accept = c.markup.find("\"Other\"") == std::string::npos;
    EXPECT_EQ(Import(c.markup), c.error) << i;
    EXPECT_EQ(log_.events, c.events) << i;
    EXPECT_EQ(doc_->Root()->GetChildren().size(), before) << i;
  }
  QPtr<IQzStream> stream(host::CreateMemoryStreamRead(Snippet("")));
  QPtr<IQzUnknown> policy(CreateObject(kLoggingPolicyBoss, IID_IFVXIMPORTPOLICY));
  QPtr<IDOMElement> root = doc_->Root();
  // This stream is well formed and its type would be accepted, but it never went through Prepare.
  EXPECT_EQ(Service()->Import(root.get(), policy.get(), stream.get(), 0, 0, 0), kFVXImportNotAvailableError)
      << "a stream that was not prepared";
}

TEST_F(FVXImportTest, PrepareReadsLocalNamesAndKeepsTheContextForTheImportOnly) {
  // Uses prefixed tags with namespace declarations, to see what is left of both once the snippet
  // has been read.
  const std::string markup = Snippet(
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
      "rdf:about=\"\"/></x:xmpmeta>\n");
  QPtr<IQzStream> stream(host::CreateMemoryStreamRead(markup));
  QPtr<IFVXImportContext> context(
      static_cast<IFVXImportContext*>(CreateObject(kFVXImportContextBoss, IID_IFVXIMPORTCONTEXT)));
  ASSERT_EQ(Service()->Prepare(stream.get(), context.get()), kSuccess);
  const SnippetNode* xmp = context->GetRoot()->children.at(0).get();
  EXPECT_EQ(xmp->name, WideString(u"xmpmeta"));
  EXPECT_EQ(xmp->children.at(0)->name, WideString(u"RDF"));
  // The prefix is dropped, and about is the first attribute although the namespace declaration is
  // written before it, so such declarations are not listed as attributes.
  EXPECT_EQ(xmp->children.at(0)->attributes.at(0).first, WideString(u"about"));

  QPtr<IQzUnknown> policy(CreateObject(kLoggingPolicyBoss, IID_IFVXIMPORTPOLICY));
  QPtr<IDOMElement> root = doc_->Root();
  // The tags are unknown to the document and are skipped, which still counts as a successful
  // import.
  EXPECT_EQ(Service()->Import(root.get(), policy.get(), stream.get(), 0, 0, 0), kSuccess);
  EXPECT_EQ(Service()->Import(root.get(), policy.get(), stream.get(), 0, 0, 0), kFVXImportNotAvailableError)
      << "a prepared snippet imports once";

  // A prepared stream that is never imported is let go at the end of the run.
  Service()->ImportBegin();
  {
    QPtr<IQzStream> unused(host::CreateMemoryStreamRead(markup));
    ASSERT_EQ(Service()->Prepare(unused.get(), context.get()), kSuccess);
  }
  // The block has let go of its own pointer, yet two streams are alive: the one held by this test
  // and the unused one, which the service keeps. Ending the run releases the latter and leaves
  // one.
  EXPECT_EQ(host::LiveBossCount(kMemoryStreamReadBoss), 2u);
  Service()->ImportEnd();
  EXPECT_EQ(host::LiveBossCount(kMemoryStreamReadBoss), 1u);
}

TEST_F(FVXImportTest, PolicyHelperMatchesByAttributesAndStopsByPosition) {
  QPtr<IQzUnknown> policy(CreateObject(kLoggingPolicyBoss, IID_IFVXIMPORTPOLICY));
  QPtr<IFVXImportPolicyHelper> helper(policy.get(), IID_IFVXIMPORTPOLICYHELPER);
  ASSERT_TRUE(helper);
  // A color with a color space but no name, to be found by one of the cases below.
  const UID unnamed = doc_->AddResource(kColorElement, {{kColorSpaceAttribute, ScriptData::String(u"RGB")}});
  const UID blue = doc_->AddColor(WideString(u"Blue"));
  QPtr<IDOMElement> root = doc_->Root();
  struct Case {
    ScriptID type;
    DOMAttributeList comparison;
    UID expected;
  };
  // All attributes given have to match, and so does the type: a tint named Blue is not found
  // although a color of that name exists. An empty name in the comparison also matches an element
  // that has no name at all.
  const Case cases[] = {
      {kColorElement, {{kNameAttribute, ScriptData::String(u"Blue")}}, blue},
      {kTintElement, {{kNameAttribute, ScriptData::String(u"Blue")}}, kInvalidUID},
      {kColorElement,
       {{kColorSpaceAttribute, ScriptData::String(u"RGB")}, {kNameAttribute, ScriptData::String(u"")}},
       unnamed},
      {kColorElement, {{kNameAttribute, ScriptData::String(u"Green")}}, kInvalidUID},
  };
  for (const Case& c : cases) {
    QPtr<IDOMElement> found(helper->QueryMatch(root.get(), c.type, c.comparison));
    // When nothing matches, the expected UID is kInvalidUID.
    EXPECT_EQ(GetUID(found.get()), c.expected) << host::ScriptIDText(c.type);
  }

  // Both stops use the same color, so their colors cannot tell them apart; only their position
  // can.
  QPtr<IDOMElement> gradient = doc_->Element(doc_->AddGradient(WideString(u"Sky"), {blue, blue}));
  std::vector<QPtr<IDOMElement>> stops = gradient->GetChildren();
  // The helper remembers how far it has come: the same call gives the first stop, then the second,
  // then null once the stops run out.
  QPtr<IDOMElement> first(helper->QueryNext(gradient.get(), kGradientStopElement));
  QPtr<IDOMElement> second(helper->QueryNext(gradient.get(), kGradientStopElement));
  QPtr<IDOMElement> third(helper->QueryNext(gradient.get(), kGradientStopElement));
  EXPECT_EQ(first.get(), stops[0].get());
  EXPECT_EQ(second.get(), stops[1].get());
  EXPECT_EQ(third.get(), nullptr);
  QPtr<IDOMElement> none(helper->QueryPrefs(root.get(), kColorElement));
  EXPECT_EQ(none.get(), nullptr);

  // Adding an element to the parent it already has succeeds and changes nothing. A stop under the
  // document root is refused.
  EXPECT_TRUE(helper->AddChildElement(gradient.get(), stops[0].get()));
  EXPECT_EQ(gradient->GetChildren().size(), 2u) << "a child is not added twice";
  EXPECT_FALSE(helper->AddChildElement(root.get(), stops[0].get()));
}

TEST_F(FVXImportTest, NamesSplitIntoTypeAndPlainName) {
  QPtr<IFVXScriptUtils> utils(static_cast<IFVXScriptUtils*>(UtilsBoss::QueryUtils(IID_IFVXSCRIPTUTILS)));
  ASSERT_TRUE(utils);
  struct Case {
    const char16_t* name;
    bool16 ok;
    ScriptID type;
    const char16_t* plain;
  };
  // The name is split at the first slash, so later slashes belong to the plain name. No slash,
  // nothing after the slash, or an unknown type each make the split fail.
  const Case cases[] = {
      {u"Color/Blue", kTrue, kColorElement, u"Blue"},
      {u"CharacterStyle/a/b", kTrue, kCharacterStyleElement, u"a/b"},
      {u"u1f", kFalse, 0, u""},
      {u"Color/", kFalse, 0, u""},
      {u"Nothing/Blue", kFalse, 0, u""},
  };
  for (const Case& c : cases) {
    // Both outputs start with leftover values, so the checks show that a failed split clears them
    // and does not just leave them alone.
    ScriptID type = 7;
    WideString plain(u"left over");
    EXPECT_EQ(utils->SplitElementName(WideString(c.name), type, plain), c.ok) << Text(c.name);
    EXPECT_EQ(type, c.type) << Text(c.name);
    EXPECT_EQ(plain, WideString(c.plain)) << Text(c.name);
  }
}

TEST_F(FVXImportTest, RegistryFrontDocumentAndScriptObjects) {
  QPtr<IIDRegistry> registry = host::QueryIDRegistry();
  ASSERT_TRUE(registry);
  auto other = std::make_unique<Document>();
  QPtr<IDOMElement> gone = other->Element(other->AddColor(WideString(u"Gone")));
  registry->Register(WideString(u"Color/Gone"), gone.get());
  // The test's own pointer and then the document are dropped, so from here on the registry's entry
  // is all that can still lead to the element.
  gone.reset();
  other.reset();
  EXPECT_TRUE(registry->IsRegistered(WideString(u"Color/Gone")));
  QPtr<IDOMElement> stale(registry->QueryElement(WideString(u"Color/Gone")));
  ASSERT_TRUE(stale) << "an entry never dangles";
  // The element can still be used as an object but no longer belongs to a database. Code that
  // takes elements from the registry has to check for that.
  EXPECT_EQ(GetDataBase(stale.get()), nullptr);
  // Registering null under a name removes the entry.
  registry->Register(WideString(u"Color/Gone"), nullptr);
  EXPECT_FALSE(registry->IsRegistered(WideString(u"Color/Gone")));

  QPtr<ILayoutUtils> layout(static_cast<ILayoutUtils*>(UtilsBoss::QueryUtils(IID_ILAYOUTUTILS)));
  QPtr<IDocumentUtils> documents(static_cast<IDocumentUtils*>(UtilsBoss::QueryUtils(IID_IDOCUMENTUTILS)));
  ASSERT_TRUE(layout && documents);
  QPtr<IQzUnknown> front(documents->QueryFrontDocument());
  EXPECT_EQ(front.get(), nullptr);
  QPtr<IDOMElement> root = doc_->Root();
  // With false, the document is the front document but not the front layout document, so the two
  // queries give different answers. With true, the layout query finds it as well.
  host::SetFrontDocument(root.get(), false);
  front.reset(layout->QueryFrontLayoutDocument());
  EXPECT_EQ(front.get(), nullptr);
  front.reset(documents->QueryFrontDocument());
  EXPECT_EQ(GetUIDRef(front.get()), doc_->RootRef());
  front.reset();
  host::SetFrontDocument(root.get(), true);
  front.reset(layout->QueryFrontLayoutDocument());
  EXPECT_EQ(GetUIDRef(front.get()), doc_->RootRef());
  front.reset();
  root.reset();

  // The script interface sits on the swatch's own object, so a resource can be asked for its
  // element type without going through the document model.
  QPtr<IScript> script(static_cast<IScript*>(doc_->DataBase()->Instantiate(doc_->Swatch(WideString(u"Black")), IID_ISCRIPT)));
  ASSERT_TRUE(script);
  EXPECT_EQ(script->GetObjectType(), kColorElement);
}

}  // namespace
