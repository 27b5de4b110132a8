// Importing resources through ZEBUtils: snippet files and job-bag packages
// into a document, the order of the kinds, references across snippets, the
// names registered afterwards, the link update, and every way an import
// can be refused; then the questions about workspace resources.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/FrontDocument.h"
#include "platform/host/Commands.h"
#include "platform/host/IDRegistry.h"
#include "platform/host/Links.h"
#include "platform/host/Script.h"
#include "platform/host/StreamUtil.h"
#include "platform/host/Workspace.h"
#include "source/components/zeb/IZEBLinkUtils.h"
#include "source/components/zeb/IZEBPackageUtils.h"
#include "source/components/zeb/ZEBPackageUtilities.h"
#include "source/components/zeb/ZEBResourceKinds.h"
#include "source/components/zeb/ZEBUtils.h"
#include "tests/source/zeb/ZEBImportTestSupport.h"

namespace {

using host::Document;
using host::QPtr;
using host::RefAttribute;

// One replace command as the spy saw it. newItems holds the added UIDs alone, while imported holds
// the existing UIDs followed by those same added ones, so an import that finds three resources in
// place and creates none gives 3 and 0.
struct LinkCall {
  std::vector<UID> imported;
  std::vector<UID> newItems;
};


// Document A of the resource export: two colours, a tint of one, a
// character style filled with the tint and a paragraph style based on the
// default one and filled with the other colour.
struct SourceDocument {
  Document doc;
  // These UIDs mean something only in doc's own database. After an import the same resources have
  // to be looked up again by name in the target document.
  UID blue = 0, red = 0, tint = 0, emph = 0, body = 0;

  // The order matters: the tint takes the UID of blue, Emph takes that of the tint and Body that
  // of red, so each resource has to exist before the one that refers to it.
  SourceDocument() {
    blue = doc.AddColor(WideString(u"Blue"), WideString(u"RGB"), WideString(u"0 0 1"));
    red = doc.AddColor(WideString(u"Red"), WideString(u"RGB"), WideString(u"1 0 0"));
    tint = doc.AddTint(WideString(u"Blue 50%"), blue, 50);
    emph = doc.AddStyle(kCharacterStyleElement, WideString(u"Emph"), kInvalidUID,
                        {RefAttribute(kFillColorAttribute, tint)});
    body = doc.AddStyle(kParagraphStyleElement, WideString(u"Body"), doc.DefaultStyle(kParagraphStyleElement),
                        {RefAttribute(kFillColorAttribute, red)});
  }
};

// Keeps the utilities twice: as the interface for the public calls, and as the implementing class
// for ImportZEBResourceFile, whose ImportResults let a test see what was imported, what is new and
// which policy was used.
class ZEBUtilsImportTest : public zebtest::ZEBImportTest {
 protected:
  void SetUp() override {
    ZEBImportTest::SetUp();
    utils_ = Utils();
    ASSERT_TRUE(utils_);
    // impl_ borrows the object that utils_ holds and takes no reference of its own. The cast gives
    // null if some other class stands behind the interface, and the assertion then ends the test
    // before its body runs.
    impl_ = dynamic_cast<ZEBUtils*>(utils_.get());
    ASSERT_NE(impl_, nullptr);
  }
  void TearDown() override {
    // Both counts are taken before the base class tears down, so a context or entry stream still
    // alive here was left behind by the import or held by the test itself.
    EXPECT_EQ(host::LiveBossCount(kFVXImportContextBoss), 0u) << "an import context outlived the test";
    EXPECT_EQ(host::LiveBossCount(kZEBImportStreamBoss), 0u) << "an entry stream outlived the test";
    // The hook captures the fixture, so it has to go before the fixture does; otherwise the next
    // command executed would write into a destroyed linkCalls_.
    host::GetCommandControls().beforeExecute = nullptr;
    // Cleared before utils_ lets go of the object, so that the borrowed pointer doesn't dangle.
    impl_ = nullptr;
    utils_.reset();
    ZEBImportTest::TearDown();
  }

  // Links the document to the file and notes every update of its links:
  // each replace command the link utilities run, with what it was given.
  void SpyOnLinks(const std::filesystem::path& file) {
    // Without this link a requested update returns kFailure, so the tests that expect success link
    // the file first. A failed assertion here leaves only this helper; the calling test carries
    // on, without a spy.
    ASSERT_NE(host::LinkFile(doc().DataBase(), FVFile::FromUTF8(file.string()), kZEBLinkObjectBoss).link,
              kInvalidUID);
    // A second call replaces the hook but leaves linkCalls_ alone, so the calls noted for an
    // earlier file still count afterwards.
    host::GetCommandControls().beforeExecute = [this](ICommand* command) {
      QPtr<IUIDListData> existing(command, IID_IZEBEXISTINGUIDLISTDATA);
      QPtr<IUIDListData> added(command, IID_IZEBNEWUIDLISTDATA);
      // Commands that don't carry both UID lists are not link replacements and are passed over.
      if (!existing || !added || !existing->GetRef() || !added->GetRef()) return;
      LinkCall call{existing->GetRef()->UIDs(), added->GetRef()->UIDs()};
      for (UID uid : call.newItems) call.imported.push_back(uid);
      linkCalls_.push_back(call);
    };
  }

  // One kind's snippet of the source document, as the export writes it.
  std::string Snippet(Document& source, uint32_t typeID, const std::vector<UID>& uids) {
    UIDList list(source.DataBase());
    for (UID uid : uids) list.Append(uid);
    // The write stream hands out its buffer through this raw pointer. The bytes are copied into
    // the returned string while the stream is still held, which is why the stream stays a local of
    // this function.
    host::MemoryXferBytes* bytes = nullptr;
    QPtr<IQzStream> stream(host::CreateMemoryStreamWrite(&bytes));
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void. The same holds for the checks in Package.
    EXPECT_EQ(utils_->ExportResourcesOfType(typeID, list, stream.get(), 0, nullptr), kSuccess);
    return bytes->Bytes();
  }
  // Three resources, which is where the counts of 3 in the tests below come from. The tint travels
  // with its base colour, so this snippet can be imported on its own.
  std::string Swatches(SourceDocument& a) { return Snippet(a.doc, zeb::kSwatchesTypeID, {a.blue, a.red, a.tint}); }
  // Lists Emph alone. Its fill refers to a tint that only the swatches snippet carries, so the
  // reference can be resolved only if the swatches are imported as well or are already there.
  std::string CharStyles(SourceDocument& a) { return Snippet(a.doc, zeb::kCharacterStylesTypeID, {a.emph}); }
  std::string ParaStyles(SourceDocument& a) { return Snippet(a.doc, zeb::kParagraphStylesTypeID, {a.body}); }

  // A ZIP package of the entries, in the order given, as a file.
  std::filesystem::path Package(const std::string& name, const std::vector<std::pair<std::u16string, std::string>>& entries) {
    const std::filesystem::path file = dir() / name;
    // Declared before the writer and so destroyed after it: the writer works on this stream for as
    // long as it exists.
    QPtr<IQzStream> out(StreamUtil::CreateFileStreamWrite(FVFile::FromUTF8(file.string())));
    ZEBSmartPtr<zeb::PackageAccess> writer = zeb::CreatePackageWriterAccessForStream(out.get(), "");
    EXPECT_TRUE(writer && writer->BeginUpdate());
    for (const auto& [path, bytes] : entries) {
      // The entry stream is released at the end of each turn, so one entry is finished before the
      // next is opened and before EndUpdate completes the package.
      QPtr<IQzStream> entry(writer->OpenOutputStream(FVPath(WideString(path))));
      EXPECT_TRUE(entry);
      // XferByte takes a pointer to writable bytes, since the same call serves reading and
      // writing, so it gets a copy of the const entry.
      std::string copy = bytes;
      EXPECT_EQ(entry->XferByte(reinterpret_cast<uint8_t*>(copy.data()), static_cast<int32_t>(copy.size())),
                static_cast<int32_t>(copy.size()));
    }
    EXPECT_TRUE(writer->EndUpdate(kTrue));
    return file;
  }
  static std::string Read(const std::filesystem::path& file) { return testsupport::ReadFile(file); }
  // A stream with a file behind it, which the link update depends on. MemoryStream can deliver the
  // same bytes without one, and the link test uses the pair to tell the two cases apart.
  static QPtr<IQzStream> FileStream(const std::filesystem::path& file) {
    return QPtr<IQzStream>(StreamUtil::CreateFileStreamRead(FVFile::FromUTF8(file.string())));
  }
  static QPtr<IQzStream> MemoryStream(const std::string& bytes) {
    return QPtr<IQzStream>(host::CreateMemoryStreamRead(bytes));
  }

  // Goes through the public interface and reports only the error code. A policy of 0 asks for the
  // default one, and options of 0 ask for no link update.
  HostError Import(IQzStream* stream, ClassID policy = 0, uint32_t options = 0) {
    QPtr<IDOMElement> root = doc().Root();
    return utils_->ImportResources(stream, root.get(), policy, options);
  }
  // Calls the implementation directly to get the results filled in. Options are fixed at 0, so
  // links play no part here, and the provider is taken over and destroyed once the call is done.
  HostError ImportFile(std::unique_ptr<zeb::ImportStreamProvider> provider, ZEBUtils::ImportResults* results,
                       ClassID policy = 0) {
    QPtr<IDOMElement> root = doc().Root();
    return impl_->ImportZEBResourceFile(provider.get(), root.get(), policy, 0, results);
  }
  // The provider reads from the caller's stream, so the tests keep that stream in a local that
  // lives longer than the provider.
  std::unique_ptr<zeb::ImportStreamProvider> Provider(IQzStream* stream) {
    return PackageUtils()->CreateStreamProvider(stream);
  }
  static QPtr<IZEBPackageUtils> PackageUtils() {
    return QPtr<IZEBPackageUtils>(static_cast<IZEBPackageUtils*>(UtilsBoss::QueryUtils(IID_IZEBPACKAGEUTILS)));
  }

  // Looks up by the full Self name, kind and name together, such as "Tint/Blue 50%", and gives
  // kInvalidUID when the document has no such element.
  UID Find(const char16_t* self) { return doc().Find(WideString(self)); }
  // Gives the UID an attribute points to, so that a test can compare it with an element of the
  // target document. A UID carried over from the source document would not match.
  UID Reference(const char16_t* self, ScriptID id) { return Attribute(WideString(self), id).GetObject(); }

  std::vector<LinkCall> linkCalls_;
  QPtr<IZEBUtils> utils_;
  ZEBUtils* impl_ = nullptr;
};

TEST_F(ZEBUtilsImportTest, APackageComesInOverADifferentBlueWithItsReferencesInTheTargetDocument) {
  SourceDocument a;
  // Character styles are listed first: swatches still come in before them.
  const auto file = Package("a.zip", {{u"resources/charstyles.fvds", CharStyles(a)},
                                      {u"resources/parastyles.fvds", ParaStyles(a)},
                                      {u"resources/swatches.fvds", Swatches(a)}});
  // The same name as the incoming colour but other values, so the import has to choose between the
  // two. Created beforehand, its UID shows whether Blue was changed in place or replaced by a new
  // element.
  const UID blue = doc().AddColor(WideString(u"Blue"), WideString(u"CMYK"), WideString(u"1 1 0 0"));
  const UID basic = doc().DefaultStyle(kParagraphStyleElement);
  QPtr<IQzStream> stream = FileStream(file);
  ZEBUtils::ImportResults results;
  ASSERT_EQ(ImportFile(Provider(stream.get()), &results), kSuccess);

  EXPECT_EQ(doc().Swatch(WideString(u"Blue")), blue);
  EXPECT_EQ(Attribute(WideString(u"Color/Blue"), kColorValueAttribute).GetString(), WideString(u"0 0 1"))
      << "the default policy gives the existing Blue the incoming values";
  const UID red = doc().Swatch(WideString(u"Red"));
  const UID tint = Find(u"Tint/Blue 50%");
  const UID emph = Find(u"CharacterStyle/Emph");
  const UID body = Find(u"ParagraphStyle/Body");
  ASSERT_TRUE(red && tint && emph && body);
  EXPECT_EQ(Reference(u"Tint/Blue 50%", kBaseColorAttribute), blue);
  EXPECT_EQ(Reference(u"CharacterStyle/Emph", kFillColorAttribute), tint);
  EXPECT_EQ(Reference(u"ParagraphStyle/Body", kFillColorAttribute), red);
  EXPECT_EQ(Reference(u"ParagraphStyle/Body", kBasedOnAttribute), basic);

  // The import was called with policy 0; the results name the class that was really used.
  EXPECT_EQ(results.policyClass, kZEBImportPolicyBoss);
  std::vector<UID> created = results.newItems.UIDs();
  // Sorted because only the set of new items matters. The expected list has to be ascending too,
  // which holds because UIDs grow in the order of creation: swatches, then the character style,
  // then the paragraph style.
  std::sort(created.begin(), created.end());
  EXPECT_EQ(created, (std::vector<UID>{red, tint, emph, body}));
  // Compared unsorted, since the order is the point here. Six came in and four are new: Blue and
  // the default paragraph style were matched to elements the document already had.
  EXPECT_EQ(results.imported.UIDs(), (std::vector<UID>{blue, red, tint, emph, body, basic}))
      << "the swatches first; the paragraph snippet brings the style Body is based on";
  // The registry is reached without naming a document, so the database is checked along with the
  // UID: equal UIDs in two documents would otherwise look the same.
  QPtr<IDOMElement> registered(host::QueryIDRegistry()->QueryElement(WideString(u"Color/Blue")));
  EXPECT_EQ(GetUID(registered.get()), blue);
  EXPECT_EQ(GetDataBase(registered.get()), doc().DataBase());
}

TEST_F(ZEBUtilsImportTest, TheTargetPolicyKeepsWhatMatchesAndTouchesNoLinks) {
  SourceDocument a;
  const auto file = Package("a.zip", {{u"resources/swatches.fvds", Swatches(a)}});
  // The file is linked and the update is asked for below, so an empty linkCalls_ can only be due
  // to the policy and not to a missing link or option.
  SpyOnLinks(file);
  const UID blue = doc().AddColor(WideString(u"Blue"), WideString(u"CMYK"), WideString(u"1 1 0 0"));
  QPtr<IQzStream> stream = FileStream(file);
  ASSERT_EQ(Import(stream.get(), kZEBResTargetImportPolicyBoss, IZEBUtils::kImportUpdateAssetLinks), kSuccess);
  EXPECT_EQ(Attribute(WideString(u"Color/Blue"), kColorValueAttribute).GetString(), WideString(u"1 1 0 0"));
  // The tint is new and arrives with a reference to the incoming Blue, which has to end up at the
  // Blue that was kept.
  EXPECT_EQ(Reference(u"Tint/Blue 50%", kBaseColorAttribute), blue);
  EXPECT_TRUE(linkCalls_.empty());
}

TEST_F(ZEBUtilsImportTest, LinksAreUpdatedOnlyForAFileWhenAskedAndSomethingCameIn) {
  SourceDocument a;
  const auto file = Package("a.zip", {{u"resources/swatches.fvds", Swatches(a)}});
  // One spy serves the first three imports, so linkCalls_ adds up across them and each check
  // covers every step so far.
  SpyOnLinks(file);
  {
    QPtr<IQzStream> stream = FileStream(file);
    ASSERT_EQ(Import(stream.get(), 0, 0), kSuccess);
  }
  EXPECT_TRUE(linkCalls_.empty()) << "not asked";
  {
    // The very bytes of the linked file, now read from memory: only the missing file makes the
    // difference.
    QPtr<IQzStream> stream = MemoryStream(Read(file));
    ASSERT_EQ(Import(stream.get(), 0, IZEBUtils::kImportUpdateAssetLinks), kSuccess);
  }
  EXPECT_TRUE(linkCalls_.empty()) << "no file behind the stream";
  {
    QPtr<IQzStream> stream = FileStream(file);
    ASSERT_EQ(Import(stream.get(), 0, IZEBUtils::kImportUpdateAssetLinks), kSuccess);
  }
  ASSERT_EQ(linkCalls_.size(), 1u);
  // All three swatches matched the ones from the first import, so they arrive as existing UIDs: 3
  // existing plus 0 new gives 3.
  EXPECT_EQ(linkCalls_[0].imported.size(), 3u);
  EXPECT_TRUE(linkCalls_[0].newItems.empty()) << "everything was there from the first import";
  // A well-formed snippet without any resource in it, so the import succeeds with nothing to
  // report to the links.
  const auto empty = Package("empty.zip", {{u"resources/swatches.fvds", zebtest::ResourceSnippet("")}});
  // The second file is linked as well, so that skipping the update cannot be put down to a missing
  // link. The call noted for the first file stays in the list, hence the count of 1 below.
  SpyOnLinks(empty);
  {
    QPtr<IQzStream> stream = FileStream(empty);
    ASSERT_EQ(Import(stream.get(), 0, IZEBUtils::kImportUpdateAssetLinks), kSuccess);
  }
  EXPECT_EQ(linkCalls_.size(), 1u) << "nothing came in";
}

TEST_F(ZEBUtilsImportTest, AFileTheDocumentDoesNotLinkToFailsTheUpdateAfterTheImport) {
  SourceDocument a;
  const auto file = Package("a.zip", {{u"resources/swatches.fvds", Swatches(a)}});
  QPtr<IQzStream> stream = FileStream(file);
  // The error comes from the link update, which runs after the resources are placed. A caller that
  // gets kFailure here must not assume that the document is unchanged.
  EXPECT_EQ(Import(stream.get(), 0, IZEBUtils::kImportUpdateAssetLinks), kFailure);
  EXPECT_NE(doc().Swatch(WideString(u"Red")), kInvalidUID);
}

TEST_F(ZEBUtilsImportTest, SnippetFilesEmptyStreamsAndMissingPieces) {
  SourceDocument a;
  // A bare snippet is imported once.
  {
    QPtr<IQzStream> stream = MemoryStream(Swatches(a));
    ZEBUtils::ImportResults results;
    ASSERT_EQ(ImportFile(Provider(stream.get()), &results), kSuccess);
    // Three and not six: the stream is read as one snippet and not a second time as a package
    // entry. The document starts without these swatches, so all three are new.
    EXPECT_EQ(results.newItems.Length(), 3u);
  }
  // An empty stream reaches no policy.
  {
    QPtr<IQzStream> stream = MemoryStream("");
    ZEBUtils::ImportResults results;
    EXPECT_EQ(ImportFile(Provider(stream.get()), &results), kSuccess);
    // Still the initial value. The policy is only settled once there is a snippet to import,
    // although the call itself counts as a success.
    EXPECT_EQ(results.policyClass, 0u);
    EXPECT_TRUE(results.imported.IsEmpty());
  }
  // No root, no provider, no stream, no front document.
  const size_t before = ResourceCount();
  {
    QPtr<IQzStream> stream = MemoryStream(Swatches(a));
    // A missing root is caught by an assertion and gives the general failure, whereas a missing
    // stream further down has an error code of its own.
    EXPECT_EQ(utils_->ImportResources(stream.get(), nullptr, 0, 0), kFailure);
    EXPECT_TRUE(host::AssertLog::Contains("streamProvider && iRootElement"));
    EXPECT_EQ(impl_->ImportZEBResourceFile(nullptr, doc().Root().get(), 0, 0, nullptr), kFailure);
    EXPECT_EQ(utils_->ImportResourcesOfType(zeb::kSwatchesTypeID, stream.get(), nullptr, 0, 0), kFailure);
    EXPECT_TRUE(host::AssertLog::Contains("iRootElement != nil"));
  }
  EXPECT_EQ(utils_->ImportResources(nullptr, doc().Root().get(), 0, 0), kZEBCannotReadResourceFileError);
  EXPECT_TRUE(host::AssertLog::Contains("streamProvider"));
  // None of the refused calls may have placed anything, although the stream they were given holds
  // three good swatches.
  EXPECT_EQ(ResourceCount(), before);
}

TEST_F(ZEBUtilsImportTest, TheFrontDocumentTakesAnImportWithoutRoot) {
  SourceDocument a;
  // Every kind's import goes through here; the kind asked for does not limit it.
  const auto file = Package("a.zip", {{u"resources/charstyles.fvds", CharStyles(a)}});
  QPtr<IDOMElement> root = doc().Root();
  // With no root passed in, the import has to find its target through the front document, so this
  // must be set before the call.
  host::SetFrontDocument(root.get(), false);
  QPtr<IQzStream> stream = FileStream(file);
  // Swatches are asked for but the package holds only a character style, and that style still
  // comes in.
  QPtr<IZEBResourceType> swatches = Kind(zeb::kSwatchesTypeID);
  ASSERT_EQ(swatches->ImportResources(stream.get()), kSuccess);
  EXPECT_NE(Find(u"CharacterStyle/Emph"), kInvalidUID);
  // The front document is state shared by the whole process, so it is cleared here or the next
  // test would start with a document that no longer exists.
  host::SetFrontDocument(nullptr);
}

TEST_F(ZEBUtilsImportTest, APolicyThatCannotBeMadeFailsTheCallAndLeavesNothingHeld) {
  SourceDocument a;
  const auto file = Package("a.zip", {{u"resources/swatches.fvds", Swatches(a)},
                                      {u"resources/charstyles.fvds", CharStyles(a)}});
  constexpr ClassID kNoSuchPolicy = 0x7E570401;
  const size_t before = ResourceCount();
  QPtr<IQzStream> stream = FileStream(file);
  ZEBUtils::ImportResults results;
  EXPECT_EQ(ImportFile(Provider(stream.get()), &results, kNoSuchPolicy), kFailure);
  // The whole list is compared, so no other assertion may have fired. The message appears twice
  // for a package of two snippets.
  EXPECT_EQ(host::AssertLog::Messages(),
            (std::vector<std::string>(2, "ZEBUtils::ImportZEBResourceFile() - Could not create import policy!")));
  EXPECT_EQ(ResourceCount(), before);
  // The results keep the class that was asked for even though no policy could be made from it, so
  // a policyClass other than 0 does not prove that an import took place.
  EXPECT_EQ(results.policyClass, kNoSuchPolicy);
}

TEST_F(ZEBUtilsImportTest, MalformedOrForeignSnippetsFailAndPlaceNothing) {
  SourceDocument a;
  const std::string good = Swatches(a);
  // Cutting ten characters after the start of the tint leaves the text ending inside that tag,
  // behind two complete colours, so the case also shows that those colours are not placed.
  const size_t cut = good.find("<Tint");
  ASSERT_NE(cut, std::string::npos);
  struct Case {
    const char* what;
    std::string bytes;
    HostError error;
  };
  // Several cases put a good Color/X before or around the fault. Since the resource count must not
  // change, a snippet is either placed whole or not at all, and each kind of fault has to keep its
  // own error code.
  const Case cases[] = {
      {"not XML", "this is no markup at all", kFVXNotASnippetError},
      {"no processing instruction", "<SnippetRoot><Color Self=\"Color/X\" pnam=\"s:X\"/></SnippetRoot>",
       kFVXNoSnippetTypeError},
      {"truncated", good.substr(0, cut + 10), kFVXNotASnippetError},
      {"unbalanced", zebtest::ResourceSnippet("<Color Self=\"Color/X\" pnam=\"s:X\">\n"), kFVXNotASnippetError},
      {"a value that does not read",
       zebtest::ResourceSnippet("<Color Self=\"Color/X\" pnam=\"s:X\"/>\n<Tint Self=\"Tint/Y\" tnvl=\"d:fifty\"/>\n"),
       kFVXBadValueError},
      {"another type", zebtest::ResourceSnippet("<Color Self=\"Color/X\" pnam=\"s:X\"/>\n", "Other"),
       kFVXNotASnippetError},
  };
  const size_t before = ResourceCount();
  for (const Case& c : cases) {
    QPtr<IQzStream> stream = MemoryStream(c.bytes);
    EXPECT_EQ(Import(stream.get()), c.error) << c.what;
    EXPECT_EQ(ResourceCount(), before) << c.what;
  }
  // In a package the snippets before the bad one stay, and the results say so.
  const auto file = Package("bad.zip", {{u"resources/swatches.fvds", good},
                                        {u"resources/charstyles.fvds", "<CharacterStyle"}});
  QPtr<IQzStream> stream = FileStream(file);
  ZEBUtils::ImportResults results;
  // The error is that of the second snippet, but the three swatches of the first remain in the
  // document. All or nothing holds for one snippet, not for a whole package.
  EXPECT_EQ(ImportFile(Provider(stream.get()), &results), kFVXNotASnippetError);
  EXPECT_EQ(results.newItems.Length(), 3u);
}

TEST_F(ZEBUtilsImportTest, HandMadeSnippetsReferAcrossKindsAndForward) {
  // The character style comes first and names a colour and a stroke style defined only after it,
  // so references can't be resolved while reading from top to bottom. Color/Black isn't defined
  // here at all and has to be found in the target document.
  const std::string body =
      "<CharacterStyle Self=\"CharacterStyle/Loud\" pnam=\"s:Loud\" fcol=\"o:Color/Hot\" "
      "strk=\"o:StrokeStyle/Dashed\"/>\n"
      "<Color Self=\"Color/Hot\" pnam=\"s:Hot\" clsp=\"s:RGB\" clvl=\"s:1 0 0\"/>\n"
      "<StrokeStyle Self=\"StrokeStyle/Dashed\" pnam=\"s:Dashed\" stwt=\"d:2\"/>\n"
      "<Gradient Self=\"Gradient/Fire\" pnam=\"s:Fire\">\n"
      "<GradientStop Self=\"s1\" stpc=\"o:Color/Hot\" stpl=\"d:0\"/>\n"
      "<GradientStop Self=\"s2\" stpc=\"o:Color/Black\" stpl=\"d:100\"/>\n"
      "</Gradient>\n";
  QPtr<IQzStream> stream = MemoryStream(zebtest::ResourceSnippet(body));
  ASSERT_EQ(Import(stream.get()), kSuccess);
  EXPECT_EQ(Reference(u"CharacterStyle/Loud", kFillColorAttribute), doc().Swatch(WideString(u"Hot")));
  EXPECT_EQ(Reference(u"CharacterStyle/Loud", kStrokeStyleAttribute), Find(u"StrokeStyle/Dashed"));
  QPtr<IDOMElement> fire = doc().Element(Find(u"Gradient/Fire"));
  ASSERT_TRUE(fire);
  std::vector<QPtr<IDOMElement>> stops = fire->GetChildren();
  ASSERT_EQ(stops.size(), 2u);
  ScriptData color;
  // The second stop is the one that refers to Black, the colour the document already had.
  ASSERT_TRUE(stops[1]->GetAttribute(kStopColorAttribute, color));
  EXPECT_EQ(color.GetObject(), doc().Swatch(WideString(u"Black")));
}

TEST_F(ZEBUtilsImportTest, NamesAreRegisteredForTheDocumentImportedIntoLast) {
  SourceDocument a;
  const std::string swatches = Swatches(a);
  // Held by pointer so that the document can be destroyed halfway through the test while the
  // registry lives on.
  auto first = std::make_unique<Document>();
  {
    QPtr<IDOMElement> root = first->Root();
    QPtr<IQzStream> stream = MemoryStream(swatches);
    ASSERT_EQ(utils_->ImportResources(stream.get(), root.get(), 0, 0), kSuccess);
  }
  QPtr<IIDRegistry> registry = host::QueryIDRegistry();
  QPtr<IDOMElement> known(registry->QueryElement(WideString(u"Color/Red")));
  EXPECT_EQ(GetDataBase(known.get()), first->DataBase());
  // Lets go of the element before the next import replaces its entry, so the test itself doesn't
  // keep the old one alive.
  known.reset();

  QPtr<IQzStream> stream = MemoryStream(swatches);
  ASSERT_EQ(Import(stream.get()), kSuccess);
  known.reset(registry->QueryElement(WideString(u"Color/Red")));
  EXPECT_EQ(GetDataBase(known.get()), doc().DataBase()) << "the entry for the other document was replaced";
  EXPECT_EQ(GetUID(known.get()), doc().Swatch(WideString(u"Red")));
  // This reference is dropped as well, so that nothing held by the test stands in the way of
  // deleting Red below.
  known.reset();

  // An entry whose element is gone is replaced too.
  first.reset();
  const UID red = doc().Swatch(WideString(u"Red"));
  QPtr<IZEBResourceType> swatchKind = Kind(zeb::kSwatchesTypeID);
  // Red is deleted but Color/Red was registered for it. The next import creates Red under a new
  // UID, and the entry has to follow to that one instead of staying with the deleted element.
  ASSERT_EQ(swatchKind->DeleteResource(doc().Ref(red)), kSuccess);
  QPtr<IQzStream> again = MemoryStream(swatches);
  ASSERT_EQ(Import(again.get()), kSuccess);
  known.reset(registry->QueryElement(WideString(u"Color/Red")));
  EXPECT_EQ(GetUID(known.get()), doc().Swatch(WideString(u"Red")));
  EXPECT_NE(GetUID(known.get()), red);
}

TEST_F(ZEBUtilsImportTest, NamesThatDoNotSplitAreReportedAndNotRegistered) {
  QPtr<IQzStream> stream = MemoryStream(
      zebtest::ResourceSnippet("<Color Self=\"u77\" clsp=\"s:LAB\" clvl=\"s:1 2 3\"/>\n"
                               "<Color Self=\"Color/Named\" pnam=\"s:Named\"/>\n"));
  ASSERT_EQ(Import(stream.get()), kSuccess);
  // "u77" has no slash to part a kind from a name, so registering it raises this assertion. The
  // import still succeeds, and Color/Named, which comes after it, is registered all the same.
  EXPECT_TRUE(host::AssertLog::Contains("result == kTrue"));
  QPtr<IIDRegistry> registry = host::QueryIDRegistry();
  EXPECT_FALSE(registry->IsRegistered(WideString(u"u77")));
  EXPECT_TRUE(registry->IsRegistered(WideString(u"Color/Named")));
}

TEST_F(ZEBUtilsImportTest, AJobBagOfAWholeDocumentYieldsTheSnippetsOfItsResourcesPackage) {
  SourceDocument a;
  // Written as a file first because the bag takes it as plain bytes: a package within a package.
  // The import has to open the inner one to reach the snippets and leave the manifest and the
  // picture alone.
  const auto nested = Package("resources.fvrs", {{u"resources/swatches.fvds", Swatches(a)},
                                                 {u"resources/charstyles.fvds", CharStyles(a)}});
  const auto file = Package("bag.zip", {{u"Manifest.fvjb", "<manifest/>"},
                                        {u"resources/resources.fvrs", Read(nested)},
                                        {u"assets/asset1.png", "png"}});
  QPtr<IQzStream> stream = FileStream(file);
  ZEBUtils::ImportResults results;
  ASSERT_EQ(ImportFile(Provider(stream.get()), &results), kSuccess);
  // Three swatches and one character style; the manifest and the asset add nothing.
  EXPECT_EQ(results.newItems.Length(), 4u);
  EXPECT_EQ(Reference(u"CharacterStyle/Emph", kFillColorAttribute), Find(u"Tint/Blue 50%"));
}

TEST_F(ZEBUtilsImportTest, AJobBagZippedByPythonComesIn) {
  SourceDocument a;
  const auto swatches = dir() / "swatches.fvds";
  const auto charstyles = dir() / "charstyles.fvds";
  testsupport::WriteFile(swatches, Swatches(a));
  testsupport::WriteFile(charstyles, CharStyles(a));
  // The space in the name is why the paths are quoted in the command line below.
  const auto file = dir() / "python bag.zip";
  // The arguments are the target file, the swatches and the character styles, but the styles are
  // written to the archive first, so the reference from Emph to the tint again depends on the
  // swatches being imported before them.
  const std::string program =
      "import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "    z.writestr('Manifest.fvjb', '<manifest/>')\n"
      "    z.write(sys.argv[3], 'resources/charstyles.fvds')\n"
      "    z.write(sys.argv[2], 'resources/swatches.fvds')\n";
  testsupport::WriteFile(dir() / "zipit.py", program);
  // Needs python3 on the path; without it the command doesn't return 0 and the test fails rather
  // than being skipped.
  ASSERT_EQ(testsupport::RunCommand("python3 '" + (dir() / "zipit.py").string() + "' '" + file.string() + "' '" +
                                    swatches.string() + "' '" + charstyles.string() + "'"),
            0);
  QPtr<IQzStream> stream = FileStream(file);
  ASSERT_EQ(Import(stream.get()), kSuccess);
  EXPECT_EQ(Reference(u"CharacterStyle/Emph", kFillColorAttribute), Find(u"Tint/Blue 50%"));
  EXPECT_EQ(Reference(u"Tint/Blue 50%", kBaseColorAttribute), doc().Swatch(WideString(u"Blue")));
}

// ---- Workspace resources ----

class ZEBWorkspaceResourcesTest : public zebtest::ZEBImportTest {
 protected:
  QPtr<IQzUnknown> Workspace() { return QPtr<IQzUnknown>(doc().Ref(doc().Workspace()).Instantiate(IID_IWORKSPACE)); }
  static ZEBUtils* Impl(IZEBUtils* utils) { return dynamic_cast<ZEBUtils*>(utils); }
};

TEST_F(ZEBWorkspaceResourcesTest, WhatIsAResourceOfEachType) {
  const UID blue = doc().AddColor(WideString(u"Blue"));
  const UID black = doc().Swatch(WideString(u"Black"));
  const UID custom = doc().AddStrokeStyle(WideString(u"Dots"));
  const UID excluded = doc().AddStrokeStyle(WideString(u"Hidden"), kExcludedStrokeStyleBoss);
  const UID emph = doc().AddStyle(kCharacterStyleElement, WideString(u"Emph"));
  const UID frame = doc().AddObjectStyle(WideString(u"Frame"));
  const UID charRoot = doc().RootStyle(kCharacterStyleElement);
  const UID objectRoot = doc().RootObjectStyle();
  QPtr<IQzUnknown> workspace = Workspace();
  QPtr<IZEBUtils> utils = Utils();
  // Holds two separate answers for a UID: whether IsWorkspaceResource accepts it, and whether
  // CollectWorkspaceResources lists it. The two are not interchangeable.
  struct Case {
    uint32_t typeID;
    UID uid;
    bool resource;
    bool collected;
  };
  // The answers differ in both directions. An excluded stroke style is collected but is no
  // resource, while the root styles count as resources and are not collected. Black is neither,
  // and Emph is nothing under a type other than its own.
  const Case cases[] = {
      {zeb::kSwatchesTypeID, blue, true, true},
      {zeb::kSwatchesTypeID, black, false, false},
      {zeb::kStrokeStylesTypeID, custom, true, true},
      {zeb::kStrokeStylesTypeID, excluded, false, true},
      {zeb::kCharacterStylesTypeID, emph, true, true},
      {zeb::kCharacterStylesTypeID, charRoot, true, false},
      {zeb::kParagraphStylesTypeID, emph, false, false},
      {zeb::kObjectStylesTypeID, frame, true, true},
      {zeb::kObjectStylesTypeID, objectRoot, true, false},
      {0xCD12, emph, false, false},
      {0x4204, emph, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utils->IsWorkspaceResource(workspace.get(), c.uid, c.typeID) != kFalse, c.resource)
        << std::hex << c.typeID << " " << c.uid;
    UIDList collected(doc().DataBase());
    ZEBUtils::CollectWorkspaceResources(workspace.get(), c.typeID, collected);
    // Location gives a negative index for a UID that isn't in the list.
    EXPECT_EQ(collected.Location(c.uid) >= 0, c.collected) << std::hex << c.typeID << " " << c.uid;
  }
}

TEST_F(ZEBWorkspaceResourcesTest, DependentTypesMoveOutOfTheCandidates) {
  const UID blue = doc().AddColor(WideString(u"Blue"));
  doc().AddStyle(kCharacterStyleElement, WideString(u"Emph"), kInvalidUID, {RefAttribute(kFillColorAttribute, blue)});
  QPtr<IQzUnknown> workspace = Workspace();
  QPtr<IZEBUtils> utils = Utils();
  // Both types are candidates. Emph is filled with Blue, so character styles lead on to swatches,
  // and the type asked about comes back as well, ahead of what it depends on. That empties the
  // candidates.
  std::vector<uint32_t> candidates{zeb::kSwatchesTypeID, zeb::kCharacterStylesTypeID};
  const std::vector<uint32_t> dependent =
      utils->GetDependentResourceTypes(workspace.get(), {zeb::kCharacterStylesTypeID}, candidates);
  EXPECT_EQ(dependent, (std::vector<uint32_t>{zeb::kCharacterStylesTypeID, zeb::kSwatchesTypeID}));
  EXPECT_TRUE(candidates.empty());

  // Only candidates can be returned: character styles are asked about but not offered here, and
  // nothing refers to a stroke style, so the result is empty and the list keeps its one entry.
  std::vector<uint32_t> unrelated{zeb::kStrokeStylesTypeID};
  EXPECT_TRUE(utils->GetDependentResourceTypes(workspace.get(), {zeb::kCharacterStylesTypeID}, unrelated).empty());
  EXPECT_EQ(unrelated.size(), 1u);
  // A kind without a resource type gives 0.
  EXPECT_EQ(utils->GetResourceTypeIDForKind(2), 0u);
  EXPECT_EQ(utils->GetResourceTypeIDForKind(10), zeb::kObjectStylesTypeID);
}

TEST_F(ZEBWorkspaceResourcesTest, ReferencedObjectsAreTheObjectsAndRecordFieldsOfTheAttributes) {
  const UID blue = doc().AddColor(WideString(u"Blue"));
  const UID red = doc().AddColor(WideString(u"Red"));
  const UID green = doc().AddColor(WideString(u"Green"));
  // Three ways to hold a reference: Blue directly in an attribute, Red in a field of a record
  // inside a list, and Green bare in that same list. Only the first two are reported; the number
  // in the record is passed over.
  const UID style = doc().AddStyle(
      kCharacterStyleElement, WideString(u"Emph"), kInvalidUID,
      {RefAttribute(kFillColorAttribute, blue),
       {FourCC("list"), ScriptData::List({ScriptData::Record({{FourCC("colr"), ScriptData::Object(red)},
                                                               {FourCC("size"), ScriptData::Int(3)}}),
                                          ScriptData::Object(green)})}});
  QPtr<IZEBUtils> utils = Utils();
  std::vector<IScript*> objects;
  utils->GetReferencedObjects(doc().DataBase(), style, objects);
  std::vector<UID> uids;
  for (IScript* object : objects) {
    uids.push_back(GetUID(object));
    // The objects come back with a reference for the caller to release, so each one is let go
    // after its UID is read.
    object->Release();
  }
  EXPECT_EQ(uids, (std::vector<UID>{blue, red})) << "a bare object in a list is no record field";
}

TEST_F(ZEBWorkspaceResourcesTest, AChildIsFoundByTypeAndName) {
  const UID blue = doc().AddColor(WideString(u"Blue"));
  // The document accepts a second colour of the same name, so a name alone doesn't identify one
  // element. The style called Blue shows that the type has to match too.
  doc().AddColor(WideString(u"Blue"));
  const UID style = doc().AddStyle(kCharacterStyleElement, WideString(u"Blue"));
  QPtr<IDOMElement> root = doc().Root();
  const std::vector<QPtr<IDOMElement>> children = root->GetChildren();
  QPtr<IDOMElement> found(ZEBUtils::FindChildElement(children, kColorElement, WideString(u"Blue")));
  EXPECT_EQ(GetUID(found.get()), blue) << "the first of two";
  found.reset(ZEBUtils::FindChildElement(children, kCharacterStyleElement, WideString(u"Blue")));
  EXPECT_EQ(GetUID(found.get()), style);
  // No tint has this name, and a colour that does is no substitute: the result is null.
  found.reset(ZEBUtils::FindChildElement(children, kTintElement, WideString(u"Blue")));
  EXPECT_FALSE(found);
}

}  // namespace

