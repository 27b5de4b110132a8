// The stand-in's FVX export: the collect and write passes as a policy sees
// them, the markup written, and the reading side's Prepare.
#include "platform/host/FVXService.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Document.h"
#include "platform/host/FVXValues.h"
#include "platform/host/StreamUtil.h"
#include "tests/source/HostTest.h"

namespace {

using host::Document;
using host::QPtr;
using host::RefAttribute;

// The fixture gives both identifiers to the host in SetUp, so Export can make the policy through
// CreateObject as any other object is made.
constexpr ClassID kRecordingPolicyBoss = 0x7E570101;
constexpr ImplementationID kRecordingPolicyImpl = 0x7E572101;

// What passes between a test and the policy. The flags are answers a test sets before exporting,
// and their defaults let a resolving export run to its end; events and status are what the policy
// writes back for the test to compare.
struct Recording {
  bool resolve = true;
  bool proceed = true;
  bool writeOthers = false;
  std::vector<std::string> events;
  uint32_t status = 0;
};
// CreateObject makes the policy, and its constructor takes nothing but the boss, so the recording
// reaches it through this pointer. The policy follows it without a null check, so it may be called
// only between SetUp and TearDown.
Recording* gRecording = nullptr;

// Elements are logged by their Self text, such as "Color/Blue", which keeps the expected events
// free of UIDs.
std::string SelfOf(IDOMElement* element) { return host::GetSelf(element).ToUTF8(); }

// Answers the service's questions from the current Recording and logs its notifications in the
// order they come, so one list of events shows how far an export got.
class RecordingPolicy final : public CFVXExportPolicy {
 public:
  explicit RecordingPolicy(IQzUnknown* boss) : CFVXExportPolicy(boss) {}
  bool16 ShouldResolveReferences() override { return gRecording->resolve; }
  // The entry comes out as the processing instruction <?fvx SnippetType="Test"?>, from which
  // Prepare later reads the snippet type.
  void GetConfigurationPIs(std::vector<WideString>& entries) override {
    entries.push_back(WideString(u"SnippetType=\"Test\""));
  }
  // This decides about elements that were collected but not asked for. A root is written even when
  // the answer is false, as the style is with writeOthers at its default.
  bool16 ShouldWriteElement(IDOMElement*) override { return gRecording->writeOthers; }
  // The log reads "begin <resolving> <roots>": "begin 1 1" is a resolving export with one root
  // left after duplicates are dropped.
  void OnBeginCollectElements(bool16 resolving, const std::vector<IDOMElement*>& roots) override {
    Log("begin " + std::to_string(resolving) + " " + std::to_string(roots.size()));
  }
  // The last point at which a policy can call the export off. When this returns false nothing is
  // written, and Export ends with kFVXExportStoppedError.
  bool16 OnEndCollectElements(IDOMElement*, const std::vector<IDOMElement*>& elements, uint32_t status) override {
    gRecording->status = status;
    Log("end " + std::to_string(elements.size()));
    return gRecording->proceed;
  }
  void OnReferenceFound(IDOMElement* element, IDOMElement* referenced) override {
    Log("ref " + SelfOf(element) + " -> " + SelfOf(referenced));
  }
  // The root element opened here stays open while the elements are written and is closed in
  // OnElementListEnd, so the two have to change together.
  void OnElementListBegin(IFVXOutput* out, const std::vector<IDOMElement*>& elements) override {
    Log("list " + std::to_string(elements.size()));
    out->OpenElement(WideString(u"Root"), 1);
  }
  void OnElementListEnd(IFVXOutput* out) override {
    // The second argument decides about escaping. With 1 the text goes out as markup and becomes a
    // real Extra element; with 0 the next line's "a<b" comes out as "a&lt;b".
    out->WriteText(WideString(u"<Extra a=\"1\"/>\n"), 1, 0);
    out->WriteText(WideString(u"a<b"), 0, 0);
    out->CloseElement(0);
  }
  void OnElementEnd(IFVXOutput*, IDOMElement* element) override { Log("wrote " + SelfOf(element)); }
  // An export that starts writing ends with either "abort" or "done" here. One that is stopped
  // after collecting logs neither.
  void OnExportAbort(IFVXOutput*) override { Log("abort"); }
  void OnExportEnd(IFVXOutput*) override { Log("done"); }

 private:
  static void Log(std::string event) { gRecording->events.push_back(std::move(event)); }
};

class FVXServiceTest : public testsupport::HostDocumentTest {
 protected:
  // Builds a small graph for the tests: Emph refers to the tint and to Red, and the tint refers to
  // Blue. Starting from Emph, a resolving export therefore collects four elements.
  void SetUp() override {
    HostDocumentTest::SetUp();
    ASSERT_TRUE(Register<RecordingPolicy>(kRecordingPolicyImpl));
    host::DeclareClass({kRecordingPolicyBoss, false, {{IID_IFVXEXPORTPOLICY, kRecordingPolicyImpl}}});
    gRecording = &recording_;
    doc_ = std::make_unique<Document>();
    blue_ = doc_->AddColor(WideString(u"Blue"));
    red_ = doc_->AddColor(WideString(u"Red"));
    tint_ = doc_->AddTint(WideString(u"Blue 50%"), blue_, 50);
    // The fill attribute comes before the stroke-like "scol" one, and both the order of the
    // reported references and the order of the written attributes follow from that.
    emph_ = doc_->AddStyle(kCharacterStyleElement, WideString(u"Emph"), kInvalidUID,
                           {RefAttribute(kFillColorAttribute, tint_), RefAttribute(FourCC("scol"), red_)});
  }
  // The document goes while the host is still up, and the pointer is cleared because recording_
  // dies with this fixture.
  void TearDown() override {
    doc_.reset();
    gRecording = nullptr;
    HostDocumentTest::TearDown();
  }

  // Exports the UIDs; the markup written goes to *markup.
  HostError Export(const std::vector<UID>& uids, std::string* markup, size_t writeCap = SIZE_MAX) {
    // These hold the references. The elements vector has bare pointers, which stay valid during
    // the export because held outlives the call.
    std::vector<QPtr<IDOMElement>> held;
    std::vector<IDOMElement*> elements;
    for (UID uid : uids) {
      held.push_back(doc_->Element(uid));
      elements.push_back(held.back().get());
    }
    QPtr<IFVXExportPolicy> policy(static_cast<IFVXExportPolicy*>(CreateObject(kRecordingPolicyBoss, IID_IFVXEXPORTPOLICY)));
    host::MemoryXferBytes* bytes = nullptr;
    QPtr<IQzStream> stream(host::CreateMemoryStreamWrite(&bytes));
    // The cap has to be in place before the export starts. The default of SIZE_MAX leaves it
    // without effect, and a small value makes writes come up short.
    bytes->SetWriteCap(writeCap);
    const HostError result = host::QueryFVXService()->Export(elements, policy.get(), stream.get(), 1);
    *markup = bytes->Bytes();
    // The markup is handed over whatever the result, so tests of failing exports can check how
    // much was written.
    return result;
  }

  Recording recording_;
  UID blue_ = 0, red_ = 0, tint_ = 0, emph_ = 0;
};

// The same element is passed twice and counts as one root. The search goes down before it goes on:
// the tint's own reference to Blue is reported ahead of the style's second reference, to Red. Four
// elements are collected, but only the root is written.
TEST_F(FVXServiceTest, ResolvingReportsEachReferenceWithItsElementDepthFirst) {
  std::string markup;
  ASSERT_EQ(Export({emph_, emph_}, &markup), kSuccess);
  const std::vector<std::string> expected = {
      "begin 1 1",
      "ref CharacterStyle/Emph -> Tint/Blue 50%",
      "ref Tint/Blue 50% -> Color/Blue",
      "ref CharacterStyle/Emph -> Color/Red",
      "end 4",
      "list 1",
      "wrote CharacterStyle/Emph",
      "done"};
  EXPECT_EQ(recording_.events, expected);
  EXPECT_EQ(recording_.status, 0u);
  EXPECT_EQ(markup,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<?fvx SnippetType=\"Test\"?>\n"
            "<Root>\n"
            "<CharacterStyle Self=\"CharacterStyle/Emph\" pnam=\"s:Emph\" fcol=\"o:Tint/Blue 50%\" "
            "scol=\"o:Color/Red\"/>\n"
            "<Extra a=\"1\"/>\n"
            "a&lt;b</Root>\n");
}

TEST_F(FVXServiceTest, WithoutResolvingNoReferenceIsReportedOrCollected) {
  recording_.resolve = false;
  // With the policy willing to write others, their absence shows that they were never collected,
  // rather than collected and held back.
  recording_.writeOthers = true;
  std::string markup;
  ASSERT_EQ(Export({emph_}, &markup), kSuccess);
  EXPECT_EQ(recording_.events,
            (std::vector<std::string>{"begin 0 1", "end 1", "list 1", "wrote CharacterStyle/Emph", "done"}));
}

// Blue and the tint are reached only through references, so it is the policy's answer that brings
// them into the output.
TEST_F(FVXServiceTest, OtherCollectedElementsAreWrittenOnlyWhenThePolicyWantsThem) {
  recording_.writeOthers = true;
  std::string markup;
  ASSERT_EQ(Export({emph_}, &markup), kSuccess);
  EXPECT_NE(markup.find("<Color Self=\"Color/Blue\""), std::string::npos);
  EXPECT_NE(markup.find("<Tint Self=\"Tint/Blue 50%\" pnam=\"s:Blue 50%\" bclr=\"o:Color/Blue\" tnvl=\"d:50\"/>"),
            std::string::npos)
      << markup;
}

// All four elements are collected before the stop, yet the output lacks even the XML declaration.
TEST_F(FVXServiceTest, StoppedAfterCollectingWritesNothing) {
  recording_.proceed = false;
  std::string markup;
  EXPECT_EQ(Export({emph_}, &markup), kFVXExportStoppedError);
  EXPECT_EQ(markup, "");
  EXPECT_EQ(recording_.events.back(), "end 4");
}

TEST_F(FVXServiceTest, DanglingReferenceIsPassedOverWithAStatus) {
  const UID gone = doc_->AddColor(WideString(u"Gone"));
  // A UID 1000 past the last colour made has no object in this small document. The reference is
  // written as an empty "o:" and the export still succeeds, so the status is the sign that
  // something was missing.
  const UID style = doc_->AddStyle(kParagraphStyleElement, WideString(u"P"), kInvalidUID,
                                   {RefAttribute(kFillColorAttribute, gone + 1000)});
  std::string markup;
  ASSERT_EQ(Export({style}, &markup), kSuccess);
  EXPECT_EQ(recording_.status, kFVXUnresolvedReferenceStatus);
  EXPECT_NE(markup.find("fcol=\"o:\""), std::string::npos);
}

TEST_F(FVXServiceTest, ShortWritesFailTheExportAndAbortIt) {
  std::string markup;
  EXPECT_EQ(Export({emph_}, &markup, 60), kFVXWriteError);
  EXPECT_EQ(recording_.events.back(), "abort");
  EXPECT_EQ(markup.size(), 60u);
}

// The colours are held by the stops, but the references are reported for the gradient, and the
// stops are nested in its element. Event 0 is "begin", so the references start at 1.
TEST_F(FVXServiceTest, GradientStopsAreWrittenInsideTheirGradient) {
  const UID gradient = doc_->AddGradient(WideString(u"Sky"), {blue_, red_});
  std::string markup;
  ASSERT_EQ(Export({gradient}, &markup), kSuccess);
  EXPECT_EQ(recording_.events[1], "ref Gradient/Sky -> Color/Blue");
  EXPECT_EQ(recording_.events[2], "ref Gradient/Sky -> Color/Red");
  const size_t open = markup.find("<Gradient Self=\"Gradient/Sky\" pnam=\"s:Sky\">\n<GradientStop ");
  ASSERT_NE(open, std::string::npos) << markup;
  EXPECT_NE(markup.find("stpc=\"o:Color/Red\" stpl=\"d:100\"/>\n</Gradient>\n"), std::string::npos) << markup;
}

TEST_F(FVXServiceTest, PrepareReadsTheSnippetTypeAndTree) {
  std::string markup;
  ASSERT_EQ(Export({emph_}, &markup), kSuccess);
  QPtr<IFVXImportContext> context(static_cast<IFVXImportContext*>(CreateObject(kFVXImportContextBoss, IID_IFVXIMPORTCONTEXT)));
  QPtr<IQzStream> in(host::CreateMemoryStreamRead(markup));
  ASSERT_EQ(host::QueryFVXService()->Prepare(in.get(), context.get()), kSuccess);
  EXPECT_EQ(context->GetSnippetType(), WideString(u"Test"));
  const SnippetNode* root = context->GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name, WideString(u"Root"));
  // The two children are the style and Extra; the loose text "a<b" does not count as one. In the
  // style, attribute 2 is fcol, after Self and pnam.
  ASSERT_EQ(root->children.size(), 2u);
  EXPECT_EQ(root->children[0]->attributes[2].second, WideString(u"o:Tint/Blue 50%"));

  // These 300 nested elements are properly closed, so it is their depth alone that gets them
  // refused. The other bad inputs are crossed tags, plain text and nothing at all.
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<e>";
  for (int i = 0; i < 300; ++i) deep += "</e>";
  for (const std::string& bad : {std::string("<a><b></a>"), std::string("not markup"), std::string(), deep}) {
    QPtr<IQzStream> broken(host::CreateMemoryStreamRead(bad));
    EXPECT_EQ(host::QueryFVXService()->Prepare(broken.get(), context.get()), kFVXNotASnippetError);
  }
}

TEST_F(FVXServiceTest, ValuesRoundTripThroughTheirText) {
  // The strings contain the characters that lists, records and escapes are built from, so they
  // come back whole only if encoding escapes them. Empty and nested lists are covered too.
  const ScriptData values[] = {
      ScriptData::String(WideString(u"a, [b] {c} \\ d")),
      ScriptData::Int(-42),
      ScriptData::Real(0.1),
      ScriptData::Bool(true),
      ScriptData::List({ScriptData::String(WideString(u"x,y")), ScriptData::List({ScriptData::Int(1)}),
                        ScriptData::List({})}),
      ScriptData::Record({{FourCC("abcd"), ScriptData::String(WideString(u"}{"))},
                          {FourCC("efgh"), ScriptData::Record({{FourCC("ijkl"), ScriptData::Bool(false)}})}}),
  };
  for (const ScriptData& value : values) {
    // No database is needed here, since none of these values refers to an object.
    const WideString text = host::EncodeFVXValue(value, nullptr);
    const auto back = host::DecodeFVXValue(text);
    ASSERT_TRUE(back) << text.ToUTF8();
    EXPECT_TRUE(back->IsEqual(value)) << text.ToUTF8();
  }
  // A reference is written as the object's Self text, which takes the database to look up.
  // Decoding gives that text back and not the UID.
  const ScriptData reference = ScriptData::Object(blue_);
  const auto back = host::DecodeFVXValue(host::EncodeFVXValue(reference, doc_->DataBase()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetObjectSelf(), WideString(u"Color/Blue"));
  // In order: empty, no type tag, an unknown tag, a fraction in an integer, a word that is no
  // boolean, an unclosed list, an untagged item, a record key of three characters, and an escape
  // cut off by the end.
  for (const char16_t* bad : {u"", u"x", u"q:1", u"i:1.5", u"b:yes", u"l:[", u"l:[a]", u"r:{abc=s:1}", u"l:[s:\\"}) {
    EXPECT_FALSE(host::DecodeFVXValue(WideString(bad))) << WideString(bad).ToUTF8();
  }
}

}  // namespace
