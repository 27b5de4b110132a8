// A document's resources exported into job bags, both as a resource export
// and as a whole document, and imported back into other documents: what
// comes back is what went out, references included, and what the target
// held already is met rather than duplicated.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Document.h"
#include "platform/host/StreamUtil.h"
#include "source/components/zeb/IZEBPackageUtils.h"
#include "source/components/zeb/ZEBUtils.h"
#include "tests/source/zeb/ZEBResourceTest.h"

namespace {

namespace fs = std::filesystem;
using host::Document;
using host::QPtr;

// Sends the sample's resources out to a job bag file and imports that file into separate
// documents, then compares both sides. UIDs differ between documents, so SelfOf, Portable and
// Described turn an element into sorted text in which a reference is named by the Self of its
// target. Export writes the bag from the fixture's document, ImportInto reads it into a target and
// collects the import results, and the tests check these against the target's own UIDs. One target
// starts with nothing added, another already holds two of the resources by name.
std::string SelfOf(IDataBase* db, UID uid) {
  QPtr<IDOMElement> element(db ? static_cast<IDOMElement*>(db->Instantiate(uid, IID_IDOMELEMENT)) : nullptr);
  return host::GetSelf(element.get()).ToUTF8();
}

// A value as it reads across documents: references by the Self of their target.
std::string Portable(const ScriptData& value, IDataBase* db) {
  // A reference to the colour Blue reads "-> Color/Blue" in either document, whatever its UID is
  // there.
  if (value.IsObject()) return "-> " + SelfOf(db, value.GetObject());
  if (value.GetKind() == ScriptData::Kind::kList) {
    std::string text = "[";
    // Recursive, so references inside nested lists are translated too. Each item is followed by a
    // comma, the last one included, which does no harm as both sides are written alike.
    for (const ScriptData& item : value.GetList()) text += Portable(item, db) + ",";
    return text + "]";
  }
  return value.GetValueAsString().ToUTF8();
}

// Every attribute but Self, in a form that compares across documents.
std::vector<std::string> Described(IDOMElement* element) {
  std::vector<std::string> described;
  if (!element) return described;
  for (const DOMAttribute& attribute : element->GetAttributes()) {
    // Self is what the copy is looked up by, so it has been compared before this runs.
    if (attribute.id == kSelfAttribute) continue;
    // A UID means something only in its own database, so the element's own is passed and not the
    // fixture's.
    described.push_back(host::ScriptIDText(attribute.id) + "=" + Portable(attribute.value, GetDataBase(element)));
  }
  // Makes the comparison independent of the order in which a document keeps its attributes.
  std::sort(described.begin(), described.end());
  return described;
}

class ZEBImportRoundTripTest : public testsupport::ZEBResourceTest {
 protected:
  void SetUp() override {
    ZEBResourceTest::SetUp();
    s_ = AddSample();
  }

  // Writes the bag and returns its path. The stream is released on return, before a caller opens
  // the file for reading.
  fs::path Export(bool wholeDocument) {
    const fs::path bag = dir() / (wholeDocument ? "document.fvjb.zip" : "resources.fvjb.zip");
    QPtr<IQzStream> stream(StreamUtil::CreateFileStreamWrite(File(bag), 10, 0x3F3F3F3F, 0x3F3F3F3F));
    // Not an ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(stream);
    if (wholeDocument) {
      QPtr<IDOMElement> root = doc().Root();
      EXPECT_EQ(Utils()->ExternalizeDocumentToStream(root.get(), {}, stream.get(), 0), kSuccess);
    } else {
      UIDList all(doc().DataBase());
      // Only the seven sample resources are named. The styles they depend on have to be added by
      // the export itself, and the test later expects them among the imported items.
      for (UID uid : {s_.blue, s_.red, s_.tint, s_.emph, s_.body, s_.dashed, s_.frame}) all.Append(uid);
      EXPECT_EQ(Utils()->ExportResources(0, all, stream.get()), kSuccess);
    }
    return bag;
  }

  HostError ImportInto(Document& target, const fs::path& bag, ZEBUtils::ImportResults& results) {
    QPtr<IQzStream> stream(StreamUtil::CreateFileStreamRead(File(bag)));
    QPtr<IZEBPackageUtils> packages = PackageUtils();
    // The provider is declared after the stream it reads from, so it is destroyed first.
    std::unique_ptr<zeb::ImportStreamProvider> provider = packages->CreateStreamProvider(stream.get());
    QPtr<IDOMElement> root = target.Root();
    // Cast to the concrete class for the call that fills ImportResults.
    return static_cast<ZEBUtils*>(Utils().get())->ImportZEBResourceFile(provider.get(), root.get(), 0, 0, &results);
  }

  // Each resource of the sample, and what it depends on, is in the target
  // under its Self with the same attributes, references to the same names.
  void ExpectAsTheyWere(Document& target, const char* what) {
    // The last two are not part of the sample but are what its styles depend on.
    for (UID uid : {s_.blue, s_.red, s_.tint, s_.emph, s_.body, s_.dashed, s_.frame,
                    doc().DefaultStyle(kParagraphStyleElement), doc().RootObjectStyle()}) {
      const WideString self = doc().Self(uid);
      QPtr<IDOMElement> source = doc().Element(uid);
      QPtr<IDOMElement> copy = target.Element(target.Find(self));
      // A fatal failure leaves only this helper; the calling test goes on with its remaining
      // checks.
      ASSERT_TRUE(copy) << what << ": " << self.ToUTF8();
      EXPECT_EQ(Described(copy.get()), Described(source.get())) << what << ": " << self.ToUTF8();
    }
  }

  // Counts direct children of the root instead of looking one up, since a lookup would still
  // succeed if the import had made a duplicate.
  size_t Named(Document& target, ScriptID type, const char16_t* name) {
    size_t count = 0;
    QPtr<IDOMElement> root = target.Root();
    for (const QPtr<IDOMElement>& child : root->GetChildren()) {
      ScriptData value;
      if (child->GetElementType() == type && child->GetAttribute(kNameAttribute, value) &&
          value.GetString() == WideString(name)) {
        ++count;
      }
    }
    return count;
  }

  // The tests check which UIDs were recorded, not the order in which the import met them.
  static std::vector<UID> Sorted(const UIDList& list) {
    std::vector<UID> uids = list.UIDs();
    std::sort(uids.begin(), uids.end());
    return uids;
  }

  Sample s_{};
};

// Both forms run through the same checks. They differ only in how many of the styles and swatches
// that every document has travel along.
TEST_F(ZEBImportRoundTripTest, ExportedAndExternalizedJobBagsComeBackAsTheyWere) {
  for (const bool wholeDocument : {false, true}) {
    const char* form = wholeDocument ? "externalised document" : "exported resources";
    const fs::path bag = Export(wholeDocument);

    Document empty;
    ZEBUtils::ImportResults into;
    ASSERT_EQ(ImportInto(empty, bag, into), kSuccess) << form;
    ExpectAsTheyWere(empty, form);
    std::vector<UID> created;
    for (const char16_t* self : {u"Color/Blue", u"Color/Red", u"Tint/Blue 50%", u"CharacterStyle/Emph",
                                 u"ParagraphStyle/Body", u"StrokeStyle/Dashed", u"ObjectStyle/Frame"}) {
      created.push_back(empty.Find(WideString(self)));
    }
    std::sort(created.begin(), created.end());
    EXPECT_EQ(Sorted(into.newItems), created) << form << ": the styles every document has are met, not made";
    std::vector<UID> imported = created;
    // Met items are listed as imported but not as new. Exported resources thus give 7 + 3 = 10
    // imported items, and a whole document, with five more below, gives 15.
    for (UID met : {empty.DefaultStyle(kParagraphStyleElement), empty.RootStyle(kParagraphStyleElement),
                    empty.RootObjectStyle()}) {
      imported.push_back(met);
    }
    if (wholeDocument) {
      // A whole document carries what every document has too, and meets it.
      for (const char16_t* name : {u"None", u"Paper", u"Black", u"Registration"}) {
        imported.push_back(empty.Swatch(WideString(name)));
      }
      imported.push_back(empty.RootStyle(kCharacterStyleElement));
    }
    std::sort(imported.begin(), imported.end());
    EXPECT_EQ(Sorted(into.imported), imported) << form;
    EXPECT_EQ(into.policyClass, kZEBImportPolicyBoss) << form;

    // This target already has a Blue and an Emph. They must be met by name and end with the
    // source's attributes, as ExpectAsTheyWere demands of each resource.
    Document some;
    const UID blue = some.AddColor(WideString(u"Blue"), WideString(u"CMYK"), WideString(u"1 1 0 0"));
    const UID emph = some.AddStyle(kCharacterStyleElement, WideString(u"Emph"));
    ZEBUtils::ImportResults over;
    ASSERT_EQ(ImportInto(some, bag, over), kSuccess) << form;
    ExpectAsTheyWere(some, form);
    EXPECT_EQ(Named(some, kColorElement, u"Blue"), 1u) << form;
    EXPECT_EQ(Named(some, kCharacterStyleElement, u"Emph"), 1u) << form;
    // The UID is unchanged, so the colour was updated in place and what refers to it in the target
    // stays valid.
    EXPECT_EQ(some.Swatch(WideString(u"Blue")), blue) << form;
    // Location answers -1 for a UID that is not in the list.
    EXPECT_EQ(over.newItems.Location(blue), -1) << form;
    EXPECT_EQ(over.newItems.Location(emph), -1) << form;
    EXPECT_GE(over.imported.Location(blue), 0) << form;
    EXPECT_GE(over.imported.Location(emph), 0) << form;
    // The seven resources less Blue and Emph, which were there before.
    EXPECT_EQ(over.newItems.Length(), 5u) << form;
  }
  // The streamed part is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(host::AssertLog::Records().empty()) << host::AssertLog::Messages().front();
}

TEST_F(ZEBImportRoundTripTest, AFolderFormJobBagIsRefusedThroughItsManifest) {
  const fs::path folder = dir() / "bag";
  fs::create_directories(folder);
  QPtr<IDOMElement> root = doc().Root();
  // Given a file named as a manifest, this also writes the resources package in a folder beside
  // it, which is opened further down.
  ASSERT_EQ(Utils()->ExternalizeDocumentToFile(root.get(), {}, File(folder / "Manifest.fvjb"), 0), kSuccess);
  Document target;
  QPtr<IDOMElement> targetRoot = target.Root();
  QPtr<IQzStream> manifest(StreamUtil::CreateFileStreamRead(File(folder / "Manifest.fvjb")));
  ASSERT_TRUE(manifest);
  // Any error will do; what matters is that the manifest's stream alone does not count as a
  // successful import.
  EXPECT_NE(Utils()->ImportResources(manifest.get(), targetRoot.get(), 0, 0), kSuccess);
  // The same target is used again below, so this shows that what is found there later came from
  // the package.
  EXPECT_EQ(target.Find(WideString(u"Color/Blue")), kInvalidUID);
  // Its resources package, opened as the file it is, comes in whole.
  QPtr<IQzStream> resources(StreamUtil::CreateFileStreamRead(File(folder / "resources" / "resources.fvrs")));
  ASSERT_TRUE(resources);
  EXPECT_EQ(Utils()->ImportResources(resources.get(), targetRoot.get(), 0, 0), kSuccess);
  EXPECT_NE(target.Find(WideString(u"ObjectStyle/Frame")), kInvalidUID);
}

}  // namespace
