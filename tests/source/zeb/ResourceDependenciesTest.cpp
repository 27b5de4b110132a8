// The dependency record: its XMP as exempi reads it back, the handler that
// collects references and writes the record, and a toolkit that fails.
#include "source/components/zeb/ResourceDependencyHandler.h"

#include <exempi/xmp.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "source/components/zeb/ResourceDependencies.h"
#include "source/components/zeb/ZEBResourceKinds.h"
#include "tests/source/zeb/ZEBResourceTest.h"

namespace {

using host::QPtr;
using host::RefAttribute;

// Follows the dependency record from plain items to the packet written into a snippet.
// SerializeResourceDependencies turns items into XMP text, and Packet parses that text again so
// that single properties can be looked up by path. The handler tests add references and metadata
// records to a ResourceDependencyHandler, call WriteDependencies with the snippet's elements, and
// catch the text in a TextOutput. FailingToolkit takes the place of the XMP toolkit where an error
// is wanted.
constexpr const char* kNS = zeb::kResourceDependencyNamespaceURI;

// Reads a packet back with exempi, independently of how it was written.
class Packet {
 public:
  // Text that does not parse leaves parsed_ false. Tests assert parsed() before Get, because a
  // missing property would otherwise look the same as a broken packet.
  explicit Packet(const std::string& text) : xmp_(xmp_new_empty()) {
    parsed_ = xmp_parse(xmp_, text.data(), text.size());
  }
  ~Packet() { xmp_free(xmp_); }
  bool parsed() const { return parsed_; }
  // Nothing when the property does not exist.
  std::optional<std::string> Get(const std::string& path) const {
    XmpStringPtr value = xmp_string_new();
    uint32_t options = 0;
    std::optional<std::string> answer;
    // A property that exists but is empty gives an empty string, not nothing; the check on
    // zeb:Type depends on that difference. The text is copied out before the exempi string that
    // holds it is freed.
    if (xmp_get_property(xmp_, kNS, path.c_str(), value, &options)) answer = xmp_string_cstr(value);
    xmp_string_free(value);
    return answer;
  }

 private:
  XmpPtr xmp_;
  bool parsed_ = false;
};

class TextOutput final : public IFVXOutput {
 public:
  void OpenElement(const WideString&, int32_t) override {}
  void CloseElement(int32_t) override {}
  void WriteText(const WideString& text, int32_t raw, int32_t) override {
    EXPECT_EQ(raw, 1);
    text_ += text.ToUTF8();
    ++writes_;
  }
  std::string text_;
  // Tells a packet written in one call from none at all, which text_ alone could not show.
  int writes_ = 0;
};

class FailingToolkit final : public zeb::xmp::Toolkit {
 public:
  class FailingMeta final : public zeb::xmp::Meta {
   public:
    void AppendArrayItem(const char*, const std::string&, uint32_t, const char*, uint32_t) override {}
    // The only call that throws, so the error comes while the record is being built, after array
    // items could be appended without trouble.
    void SetProperty(const char*, const std::string&, const std::string&, uint32_t) override {
      throw zeb::xmp::Error("refused");
    }
    // Should this text turn up in a result, the error from SetProperty was lost on the way.
    std::string Serialize(uint32_t, uint32_t, const char*, const char*, int32_t) override { return "never"; }
  };
  void RegisterNamespace(const char*, const char*) override {}
  std::unique_ptr<zeb::xmp::Meta> NewMeta() override { return std::make_unique<FailingMeta>(); }
};

TEST(ResourceDependencyPathsTest, PathsAreComposedAsTheToolkitReadsThem) {
  EXPECT_EQ(zeb::xmp::ComposeArrayItemPath("ResourceList", zeb::xmp::kLastItem), "ResourceList[last()]");
  EXPECT_EQ(zeb::xmp::ComposeArrayItemPath("ResourceList", 3), "ResourceList[3]");
  // XMP arrays count from 1, so index 0 is refused with an exception instead of giving a path that
  // matches nothing.
  EXPECT_THROW(zeb::xmp::ComposeArrayItemPath("ResourceList", 0), zeb::xmp::Error);
  EXPECT_EQ(zeb::xmp::ComposeStructFieldPath("A[1]", "zeb", "Name"), "A[1]/zeb:Name");
}

TEST(ResourceDependencyRecordTest, ItemsAndDependenciesReadBackInOrder) {
  // The names hold a percent sign, an ampersand and angle brackets, so the packet must escape them
  // for XML and give them back unchanged. The second item has no dependencies, to check that no
  // array is written for it.
  const std::vector<ResourceDependencyItem> items = {
      {"CharacterStyle/Emph", "", "resources/charstyles.fvds",
       {{"Tint/Blue 50%", "", "resources/swatches.fvds"}, {"Color/Red & <Co>", "", "resources/swatches.fvds"}}},
      {"ParagraphStyle/Body", "", "resources/parastyles.fvds", {}},
  };
  std::string packet;
  ASSERT_EQ(SerializeResourceDependencies(items, 0, packet), 0u);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(packet.rfind("<?xpacket begin=", 0), 0u) << packet;
  EXPECT_NE(packet.find("xmpmeta"), std::string::npos);
  Packet read(packet);
  ASSERT_TRUE(read.parsed());
  EXPECT_EQ(read.Get("ResourceList[1]/zeb:Name"), "CharacterStyle/Emph");
  EXPECT_EQ(read.Get("ResourceList[1]/zeb:Type"), "");
  EXPECT_EQ(read.Get("ResourceList[1]/zeb:Dependencies[1]/zeb:HRef"), "resources/swatches.fvds");
  EXPECT_EQ(read.Get("ResourceList[1]/zeb:Dependencies[1]/zeb:Name"), "Tint/Blue 50%");
  EXPECT_EQ(read.Get("ResourceList[1]/zeb:Dependencies[2]/zeb:Name"), "Color/Red & <Co>");
  EXPECT_FALSE(read.Get("ResourceList[1]/zeb:Dependencies[3]/zeb:Name"));
  EXPECT_EQ(read.Get("ResourceList[2]/zeb:Name"), "ParagraphStyle/Body");
  EXPECT_FALSE(read.Get("ResourceList[2]/zeb:Dependencies")) << "no empty array for an item without any";
  // Within a dependency HRef comes before Name.
  EXPECT_LT(packet.find("<zeb:HRef>"), packet.find("<zeb:Name>Tint"));
}

TEST(ResourceDependencyRecordTest, AFailingToolkitIsReportedAndLeavesTheTextAlone) {
  // No fixture prepares the log for this plain TEST, so earlier messages are cleared for the exact
  // comparison below.
  host::AssertLog::Clear();
  FailingToolkit failing;
  std::string packet = "before";
  // An exception from the toolkit comes back as the result 1, where success gives 0, and the
  // caller's string is not touched.
  EXPECT_EQ(SerializeResourceDependencies({{"a", "", "b", {}}}, 0, packet, failing), 1u);
  EXPECT_EQ(packet, "before");
  EXPECT_EQ(host::AssertLog::Messages(), std::vector<std::string>{"Error serializing the XMP"});
}

class ResourceDependencyHandlerTest : public testsupport::ZEBResourceTest {
 protected:
  void SetUp() override {
    ZEBResourceTest::SetUp();
    blue_ = doc().AddColor(WideString(u"Blue"));
    red_ = doc().AddColor(WideString(u"Red"));
    emph_ = doc().AddStyle(kCharacterStyleElement, WideString(u"Emph"), kInvalidUID,
                           {RefAttribute(kFillColorAttribute, blue_), RefAttribute(FourCC("scol"), red_)});
    body_ = doc().AddStyle(kParagraphStyleElement, WideString(u"Body"));
    kinsoku_ = doc().AddKinsokuTable(WideString(u"Hard"));
    // held_ keeps a reference to each element for the whole test, so E can hand out plain pointers
    // and the tests can compare elements by address.
    for (UID uid : {blue_, red_, emph_, body_, kinsoku_}) held_.push_back(doc().Element(uid));
  }
  void TearDown() override {
    // The elements are let go while the document behind them still exists.
    held_.clear();
    ZEBResourceTest::TearDown();
  }
  // The pointer is borrowed from held_; it is null for a UID that SetUp did not put there.
  IDOMElement* E(UID uid) {
    for (const QPtr<IDOMElement>& element : held_) {
      if (GetUID(element.get()) == uid) return element.get();
    }
    return nullptr;
  }
  // Records for every element a kind handles, as the package export makes them.
  void GiveRecords(ResourceDependencyHandler& handler) {
    std::vector<ResourceMetaInfo> records;
    // kinsoku_ is left out on purpose: it is the element without a record in the tests below.
    for (UID uid : {blue_, red_, emph_, body_}) {
      for (QPtr<IZEBResourceType>& kind : zeb::ListResourceTypes()) {
        if (!kind->HandlesResource(doc().Ref(uid))) continue;
        QzString href;
        // Has to come before the kind is moved into the record.
        kind->GetFileName(true, href);
        // The QPtr in the record takes over a reference, so one is added for it; otherwise held_
        // and the record would both release the same one.
        E(uid)->AddRef();
        records.push_back({QPtr<IDOMElement>(E(uid)), std::move(kind), doc().Self(uid).ToUTF8(), "",
                           href.GetText().ToUTF8()});
        // One record per element, from the first kind that handles it. The kind has been moved
        // from by now and must not be used again.
        break;
      }
    }
    handler.SetMetaInfo(std::move(records));
  }

  UID blue_ = 0, red_ = 0, emph_ = 0, body_ = 0, kinsoku_ = 0;
  std::vector<QPtr<IDOMElement>> held_;
};

TEST_F(ResourceDependencyHandlerTest, OneItemPerReferringElementInTheSnippetsOrder) {
  ResourceDependencyHandler handler;
  // Body's reference is found first; the snippet lists Emph first.
  handler.AddDependency(E(body_), E(red_));
  handler.AddDependency(E(emph_), E(blue_));
  handler.AddDependency(E(emph_), E(red_));
  handler.AddDependency(E(emph_), E(red_));
  // A null target is dropped, so four of the five calls count.
  handler.AddDependency(E(emph_), nullptr);
  GiveRecords(handler);
  // Each referring element is followed by its targets in the order they were added, duplicates
  // included: Body with Red, then Emph with Blue, Red and Red.
  EXPECT_EQ(handler.ReferencedElements(),
            (std::vector<IDOMElement*>{E(body_), E(red_), E(emph_), E(blue_), E(red_), E(red_)}));
  TextOutput out;
  // Blue and Red refer to nothing and give no item, so Emph becomes item 1 and Body item 2,
  // although Body was added first.
  EXPECT_FALSE(handler.WriteDependencies(&out, {E(blue_), E(emph_), E(red_), E(body_)}));
  EXPECT_EQ(out.writes_, 1);
  Packet read(out.text_);
  ASSERT_TRUE(read.parsed()) << out.text_;
  EXPECT_EQ(read.Get("ResourceList[1]/zeb:Name"), "CharacterStyle/Emph");
  EXPECT_EQ(read.Get("ResourceList[1]/zeb:Dependencies[1]/zeb:Name"), "Color/Blue");
  EXPECT_EQ(read.Get("ResourceList[1]/zeb:Dependencies[1]/zeb:HRef"), "resources/swatches.fvds");
  // The same reference twice gives two identical structures.
  EXPECT_EQ(read.Get("ResourceList[1]/zeb:Dependencies[2]/zeb:Name"), "Color/Red");
  EXPECT_EQ(read.Get("ResourceList[1]/zeb:Dependencies[3]/zeb:Name"), "Color/Red");
  EXPECT_EQ(read.Get("ResourceList[2]/zeb:Name"), "ParagraphStyle/Body");
  EXPECT_FALSE(read.Get("ResourceList[3]/zeb:Name"));
  EXPECT_TRUE(host::AssertLog::Records().empty());
}

TEST_F(ResourceDependencyHandlerTest, NothingIsWrittenWithoutReferencesOrForASnippetWithoutReferrers) {
  ResourceDependencyHandler handler;
  GiveRecords(handler);
  TextOutput out;
  EXPECT_FALSE(handler.WriteDependencies(&out, {E(emph_)}));
  handler.AddDependency(E(emph_), E(blue_));
  // References exist now, but the two elements in this snippet are not the source of any, so there
  // is still nothing to write.
  EXPECT_FALSE(handler.WriteDependencies(&out, {E(blue_), E(red_)}));
  EXPECT_EQ(out.writes_, 0);
  handler.Clear();
  EXPECT_FALSE(handler.HasReferences());
  EXPECT_FALSE(handler.WriteDependencies(&out, {E(emph_)}));
  EXPECT_EQ(out.writes_, 0);
}

TEST_F(ResourceDependencyHandlerTest, AReferenceWithoutRecordIsLeftOutAndTheRestKept) {
  ResourceDependencyHandler handler;
  handler.AddDependency(E(body_), E(kinsoku_));
  handler.AddDependency(E(body_), E(blue_));
  GiveRecords(handler);
  TextOutput out;
  // The result is true because one target has no record, yet the packet is written. The missing
  // target leaves no gap: Blue, added second, becomes dependency 1.
  EXPECT_TRUE(handler.WriteDependencies(&out, {E(body_)}));
  EXPECT_EQ(host::AssertLog::Messages(), std::vector<std::string>{"i != metaInfoArray.end()"});
  Packet read(out.text_);
  ASSERT_TRUE(read.parsed());
  EXPECT_EQ(read.Get("ResourceList[1]/zeb:Dependencies[1]/zeb:Name"), "Color/Blue");
  EXPECT_FALSE(read.Get("ResourceList[1]/zeb:Dependencies[2]/zeb:Name"));
}

TEST_F(ResourceDependencyHandlerTest, KeepOnlyDropsReferencesFromAndToTheRefused) {
  ResourceDependencyHandler handler;
  handler.AddDependency(E(kinsoku_), E(blue_));
  handler.AddDependency(E(body_), E(kinsoku_));
  handler.AddDependency(E(body_), E(red_));
  // The first reference goes because of its source and the second because of its target, which
  // leaves Body to Red.
  handler.KeepOnly([&](IDOMElement* element) { return element != E(kinsoku_); });
  EXPECT_EQ(handler.ReferencedElements(), (std::vector<IDOMElement*>{E(body_), E(red_)}));
}

TEST_F(ResourceDependencyHandlerTest, AReferringElementWithoutRecordStopsTheWriter) {
  ResourceDependencyHandler handler;
  handler.AddDependency(E(kinsoku_), E(blue_));
  handler.AddDependency(E(emph_), E(blue_));
  GiveRecords(handler);
  TextOutput out;
  // Unlike a missing target, a missing record for the referring element ends the whole write: Emph
  // has a record and comes later in the list, but nothing is written for it either.
  EXPECT_TRUE(handler.WriteDependencies(&out, {E(kinsoku_), E(emph_)}));
  EXPECT_EQ(out.writes_, 0);
}

TEST_F(ResourceDependencyHandlerTest, AFailingToolkitWritesNoPacket) {
  ResourceDependencyHandler handler;
  FailingToolkit failing;
  handler.SetToolkit(&failing);
  handler.AddDependency(E(emph_), E(blue_));
  GiveRecords(handler);
  TextOutput out;
  // A toolkit error does not make the result true, as a missing record does. It shows only in the
  // log and in the absence of a packet.
  EXPECT_FALSE(handler.WriteDependencies(&out, {E(emph_)}));
  EXPECT_EQ(out.writes_, 0);
  EXPECT_EQ(host::AssertLog::Messages(), std::vector<std::string>{"Error serializing the XMP"});
}

}  // namespace
