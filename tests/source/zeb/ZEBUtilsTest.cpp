// ZEBUtils without job bags: one kind's snippet into a stream or a file,
// the collecting pass and the records, and the names of resource files.
#include "source/components/zeb/ZEBUtils.h"

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/FileTypes.h"
#include "source/components/zeb/IJobBagPrefs.h"
#include "platform/host/StreamUtil.h"
#include "platform/tqs/CoreFileUtils.h"
#include "source/components/zeb/ResourceDependencyHandler.h"
#include "source/components/zeb/ZEBResourceKinds.h"
#include "tests/source/zeb/ZEBResourceTest.h"

namespace {

using host::QPtr;
using host::RefAttribute;
using namespace zeb;

// These tests drive ZEBUtils against a small document whose resources refer to one another: a
// character style filled by a tint, the tint made from a colour, and two paragraph styles, Lead
// based on Body and Body on the default style. SetUp adds them in that order, since a resource
// needs the UID of the one it refers to. Helpers then turn UIDs into a UID list, a memory snippet
// or DOM elements, and the tests compare the returned code, the text produced and the messages in
// host::AssertLog. The later tests cover file names, extensions, time stamps and asset names.
class ZEBUtilsTest : public testsupport::ZEBResourceTest {
 protected:
  void SetUp() override {
    ZEBResourceTest::SetUp();
    blue_ = doc().AddColor(WideString(u"Blue"));
    tint_ = doc().AddTint(WideString(u"Blue 50%"), blue_, 50);
    emph_ = doc().AddStyle(kCharacterStyleElement, WideString(u"Emph"), kInvalidUID,
                           {RefAttribute(kFillColorAttribute, tint_)});
    body_ = doc().AddStyle(kParagraphStyleElement, WideString(u"Body"), doc().DefaultStyle(kParagraphStyleElement));
    lead_ = doc().AddStyle(kParagraphStyleElement, WideString(u"Lead"), body_);
  }
  // The cast is unchecked, so it holds only as long as Utils() hands out a ZEBUtils. Tests go
  // through it for ExportResourcesAsFVX, CollectDependencyInfo and CollectResourceDependencies,
  // and use Utils() directly for the rest.
  ZEBUtils* Impl() { return static_cast<ZEBUtils*>(Utils().get()); }
  // An empty vector gives an empty list, which the export reads as a request for the whole kind.
  UIDList List(std::vector<UID> uids) {
    UIDList list(doc().DataBase());
    for (UID uid : uids) list.Append(uid);
    return list;
  }
  // One kind's snippet of the listed UIDs, or of all with none.
  HostError ExportOfType(uint32_t typeID, std::vector<UID> uids, std::string* snippet, UIDList* out = nullptr) {
    // Set by CreateMemoryStreamWrite and read below while the stream is still held. The text is
    // copied out on failure as well, so a test can check what a call wrote whatever its result.
    host::MemoryXferBytes* bytes = nullptr;
    QPtr<IQzStream> stream(host::CreateMemoryStreamWrite(&bytes));
    const HostError result = Utils()->ExportResourcesOfType(typeID, List(uids), stream.get(), 0, out);
    *snippet = bytes->Bytes();
    return result;
  }
  // The returned pointers hold the elements. Keep the vector in a named variable for as long as
  // anything from Raw is in use.
  std::vector<QPtr<IDOMElement>> Elements(std::vector<UID> uids) {
    std::vector<QPtr<IDOMElement>> elements;
    for (UID uid : uids) elements.push_back(doc().Element(uid));
    return elements;
  }
  // Borrowed pointers in the order of `held`, duplicates included; they own nothing.
  static std::vector<IDOMElement*> Raw(const std::vector<QPtr<IDOMElement>>& held) {
    std::vector<IDOMElement*> raw;
    for (const QPtr<IDOMElement>& e : held) raw.push_back(e.get());
    return raw;
  }

  // UIDs of the sample resources, zero until SetUp has run.
  UID blue_ = 0, tint_ = 0, emph_ = 0, body_ = 0, lead_ = 0;
};

TEST_F(ZEBUtilsTest, OneKindsSnippetCompletesAGivenListAndTakesAllForNone) {
  std::string snippet;
  UIDList written(doc().DataBase());
  // Lead is based on Body, and Body on [Basic Paragraph]. Asking for Lead alone must therefore add
  // Body but stop before [Basic Paragraph].
  ASSERT_EQ(ExportOfType(kParagraphStylesTypeID, {lead_}, &snippet, &written), kSuccess);
  // A find that returns 0 is a prefix check: it fixes the header lines and also that the requested
  // style comes before the one added for it.
  EXPECT_EQ(snippet.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?fvx SnippetType=\"DocumentResource\"?>\n"
                         "<SnippetRoot>\n<ParagraphStyle Self=\"ParagraphStyle/Lead\""),
            0u)
      << snippet;
  EXPECT_NE(snippet.find("Self=\"ParagraphStyle/Body\""), std::string::npos) << "its based-on style comes along";
  EXPECT_EQ(snippet.find("Self=\"ParagraphStyle/[Basic Paragraph]\""), std::string::npos) << "one level only";
  EXPECT_EQ(snippet.find("xpacket"), std::string::npos) << "a lone snippet has no dependency record";
  // The out list reports the added style too, after the requested one.
  EXPECT_EQ(written.UIDs(), (std::vector<UID>{lead_, body_}));

  // With an empty list the built-in style is written along with Emph.
  ASSERT_EQ(ExportOfType(kCharacterStylesTypeID, {}, &snippet), kSuccess);
  EXPECT_NE(snippet.find("Self=\"CharacterStyle/[No character style]\""), std::string::npos);
  EXPECT_NE(snippet.find("Self=\"CharacterStyle/Emph\""), std::string::npos);
  // Emph is filled with the tint, so this would fail if the export followed references into
  // another kind.
  EXPECT_EQ(snippet.find("Self=\"Tint/"), std::string::npos) << "referenced swatches are not written";

  // An empty kind is a success that leaves out even the XML header, whereas the type ID two lines
  // down makes the call fail.
  EXPECT_EQ(ExportOfType(kStrokeStylesTypeID, {}, &snippet), kSuccess);
  EXPECT_EQ(snippet, "") << "no stroke styles, nothing written";
  EXPECT_EQ(ExportOfType(0x4204, {}, &snippet), kFailure);
}

TEST_F(ZEBUtilsTest, ExportOptionsWithoutExpandedStructureAreReportedAndTheExportGoesOn) {
  QPtr<IJobBagPrefs> prefs(GetExecutionContextSession(), IID_IJOBBAGPREFS);
  ASSERT_TRUE(prefs);
  std::string snippet;
  ASSERT_EQ(ExportOfType(kSwatchesTypeID, {blue_}, &snippet), kSuccess);
  // The log has to be empty here, so that the single message found after the second export can be
  // put down to the changed options.
  EXPECT_TRUE(host::AssertLog::Records().empty()) << "the default options ask for the expanded structure";
  prefs->SetExportOptions(0);
  ASSERT_EQ(ExportOfType(kSwatchesTypeID, {blue_}, &snippet), kSuccess);
  EXPECT_EQ(host::AssertLog::Messages(), std::vector<std::string>{"wrong exportOptions"});
  EXPECT_NE(snippet.find("Self=\"Color/Blue\""), std::string::npos);
}

TEST_F(ZEBUtilsTest, ResourceFilesAreWrittenWholeOrNotAtAll) {
  const std::filesystem::path swatches = dir() / "doc_Swatches.fvrf";
  const std::filesystem::path paragraphs = dir() / "doc_ParagraphStyles.fvrf";
  // Far longer than the snippet that replaces it, so writing over the file in place without
  // truncating it would leave a tail of x's to be found below.
  testsupport::WriteFile(swatches, std::string(100000, 'x'));
  QPtr<IDOMElement> root = doc().Root();
  const FVFile swatchFile = FVFile::FromUTF8(swatches.string());
  const FVFile paraFile = FVFile::FromUTF8(paragraphs.string());
  // Two kinds but one file: the call fails, and the next check shows that the first kind was not
  // written before the mismatch was noticed.
  EXPECT_EQ(Utils()->ExportResourcesToFiles(root.get(), {kSwatchesTypeID, kParagraphStylesTypeID}, {swatchFile}),
            kFailure);
  EXPECT_EQ(testsupport::ReadFile(swatches), std::string(100000, 'x'));
  EXPECT_EQ(Utils()->ExportResourcesToFiles(nullptr, {kSwatchesTypeID}, {swatchFile}), kFailure);

  ASSERT_EQ(Utils()->ExportResourcesToFiles(root.get(), {kSwatchesTypeID, kParagraphStylesTypeID}, {swatchFile, paraFile}),
            kSuccess);
  const std::string written = testsupport::ReadFile(swatches);
  EXPECT_EQ(written.find("<?xml"), 0u);
  EXPECT_NE(written.find("Self=\"Tint/Blue 50%\""), std::string::npos);
  EXPECT_EQ(written.find("xxx"), std::string::npos) << "nothing of the old file is left";
  EXPECT_NE(testsupport::ReadFile(paragraphs).find("Self=\"ParagraphStyle/Lead\""), std::string::npos);

  // The parent folder does not exist, so no file can be created there. The scan that follows
  // covers this failure as well as the earlier success.
  const FVFile nowhere = FVFile::FromUTF8((dir() / "missing" / "doc.fvrf").string());
  EXPECT_EQ(Utils()->ExportResourcesToFiles(root.get(), {kSwatchesTypeID}, {nowhere}), kFailure);
  // Both the target folder and the temporary folder are searched, so a leftover is found whichever
  // of them held the intermediate file.
  for (const std::filesystem::path& folder : {dir(), TmpDir()}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      EXPECT_FALSE(vendra::tqs::CoreFileUtils::IsTempFileBesideName(vendra::tqs::TqString(entry.path().filename().u16string())))
          << entry.path();
    }
  }
  // A replacement created with rights for its owner alone and then renamed over the target would
  // lose the others-read bit.
  EXPECT_EQ(std::filesystem::status(swatches).permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::others_read)
      << "a rewritten file keeps its permissions";
}

// A file system that takes the first bytes of a file and no more: the
// snippet fits the stream's buffer, so only its flush at the close fails.
TEST_F(ZEBUtilsTest, AResourceFileWhoseLastBytesCannotBeWrittenLeavesTheOldOne) {
  const std::filesystem::path swatches = dir() / "doc_Swatches.fvrf";
  testsupport::WriteFile(swatches, std::string(100000, 'x'));
  QPtr<IDOMElement> root = doc().Root();
  const FVFile swatchFile = FVFile::FromUTF8(swatches.string());
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit return an error
  // that the export can report.
  const sighandler_t savedHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Lowering just the soft limit lets an unprivileged process raise it again. The two header lines
  // checked in the first test already take 78 bytes, so a snippet that opens with them cannot fit
  // in 64.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const HostError result = Utils()->ExportResourcesToFiles(root.get(), {kSwatchesTypeID}, {swatchFile});
  // The limit binds the whole process, the test runner's own output files included, so it is
  // lifted before anything is checked or reported.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  signal(SIGXFSZ, savedHandler);
  EXPECT_NE(result, kSuccess);
  const std::string kept = testsupport::ReadFile(swatches);
  // Comparing inside EXPECT_TRUE keeps a failure from printing 100000 characters; the size and the
  // first 80 bytes are shown instead.
  EXPECT_TRUE(kept == std::string(100000, 'x')) << kept.size() << " bytes: " << kept.substr(0, 80);
  for (const auto& entry : std::filesystem::directory_iterator(dir())) {
    EXPECT_FALSE(vendra::tqs::CoreFileUtils::IsTempFileBesideName(vendra::tqs::TqString(entry.path().filename().u16string())))
        << entry.path();
  }
}

TEST_F(ZEBUtilsTest, ASnippetNeedsAStreamAndAKind) {
  // Starts from an empty log, so the two messages counted at the end come from the two calls
  // below.
  host::AssertLog::Clear();
  std::vector<QPtr<IDOMElement>> held = Elements({blue_});
  ResourceDependencyHandler handler;
  QPtr<IZEBResourceType> swatches = Kind(kSwatchesTypeID);
  EXPECT_EQ(Impl()->ExportResourcesAsFVX(nullptr, swatches.get(), Raw(held), &handler), kFailure);
  QPtr<IQzStream> stream(host::CreateMemoryStreamWrite());
  EXPECT_EQ(Impl()->ExportResourcesAsFVX(stream.get(), nullptr, Raw(held), &handler), kFailure);
  // The parentheses pick the count constructor: the same message twice, once for the null stream
  // and once for the null kind.
  EXPECT_EQ(host::AssertLog::Messages(), std::vector<std::string>(2, "stream && resourceType"));
}

TEST_F(ZEBUtilsTest, RecordsTakeTheirKindEvenWhenOneClassHoldsTwoKinds) {
  // Emph is listed twice on purpose: five elements must give five records in the same order, with
  // no merging of duplicates.
  std::vector<QPtr<IDOMElement>> held = Elements({emph_, body_, emph_, lead_, blue_});
  std::vector<ResourceMetaInfo> records;
  ASSERT_EQ(Impl()->CollectDependencyInfo(Raw(held), ListResourceTypes(), records), kSuccess);
  ASSERT_EQ(records.size(), 5u);
  const char* hrefs[] = {"resources/charstyles.fvds", "resources/parastyles.fvds", "resources/charstyles.fvds",
                         "resources/parastyles.fvds", "resources/swatches.fvds"};
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].href, hrefs[i]) << i;
    // The name is the element's Self value, for example ParagraphStyle/Lead, not the bare style
    // name.
    EXPECT_EQ(records[i].name, doc().Self(GetUID(held[i].get())).ToUTF8());
    EXPECT_EQ(records[i].type, "");
    EXPECT_EQ(records[i].element.get(), held[i].get());
  }
  // The kinsoku table belongs to none of the listed resource kinds, so one such element makes the
  // whole call fail and logs an assertion.
  const UID kinsoku = doc().AddKinsokuTable(WideString(u"Hard"));
  held.push_back(doc().Element(kinsoku));
  records.clear();
  EXPECT_EQ(Impl()->CollectDependencyInfo(Raw(held), ListResourceTypes(), records), kFailure);
  EXPECT_EQ(host::AssertLog::Messages(), std::vector<std::string>{"errCode == kSuccess"});
}

TEST_F(ZEBUtilsTest, TheCollectingPassRecordsWhatTheElementsReach) {
  std::vector<QPtr<IDOMElement>> held = Elements({emph_, lead_});
  ResourceDependencyHandler handler;
  ASSERT_EQ(Impl()->CollectResourceDependencies(Raw(held), handler), kSuccess);
  EXPECT_EQ(handler.GetCollectStatus(), 0u);
  std::vector<std::string> reached;
  for (IDOMElement* element : handler.ReferencedElements()) reached.push_back(host::GetSelf(element).ToUTF8());
  // Read in twos, the list gives the links followed: Emph to the tint, the tint to Blue, Lead to
  // Body, Body to [Basic Paragraph], and that to [No paragraph style]. The pass goes down the
  // whole chain, unlike the one-kind export, which stops after one level.
  EXPECT_EQ(reached, (std::vector<std::string>{"CharacterStyle/Emph", "Tint/Blue 50%", "Tint/Blue 50%", "Color/Blue",
                                               "ParagraphStyle/Lead", "ParagraphStyle/Body", "ParagraphStyle/Body",
                                               "ParagraphStyle/[Basic Paragraph]", "ParagraphStyle/[Basic Paragraph]",
                                               "ParagraphStyle/[No paragraph style]"}));
}

TEST_F(ZEBUtilsTest, ResourceFileNames) {
  QPtr<IZEBResourceType> swatches = Kind(kSwatchesTypeID);
  const std::u16string forty(40, u'n');
  // 31 letters and an emoji make 32 characters but 33 UTF-16 units. The expected name keeps the
  // emoji whole and drops the b, so the cut must not split a surrogate pair.
  const std::u16string cut = std::u16string(31, u'a') + u"\U0001F600" + u"b";
  const struct {
    std::u16string document;
    std::u16string expected;
  } rows[] = {
      {u"/docs/Brochure.fvd", u"Brochure_Swatches.fvrf"},
      {u"/docs/Brochure.v2.fvd", u"Brochure.v2_Swatches.fvrf"},
      {u"/docs/NoDot", u"NoDot_Swatches.fvrf"},
      {u"/docs/" + forty + u".fvd", std::u16string(32, u'n') + u"_Swatches.fvrf"},
      {u"/docs/" + cut + u".fvd", std::u16string(31, u'a') + u"\U0001F600" + u"_Swatches.fvrf"},
  };
  for (const auto& row : rows) {
    const FVFile document(WideString(row.document));
    const QzString name = Utils()->GetResourceFileName(document, swatches.get());
    EXPECT_EQ(name.GetText(), WideString(row.expected)) << WideString(row.document).ToUTF8();
    EXPECT_FALSE(name.IsTranslatable());
  }
  const FVFile document(WideString(u"/docs/Brochure.fvd"));
  EXPECT_EQ(Utils()->GetResourceFile(document, swatches.get()), FVFile(WideString(u"/docs/Brochure_Swatches.fvrf")));
  // Both vectors start with one entry to show that GetResourceFiles appends and leaves earlier
  // content alone: one entry plus five kinds makes six, and index 2 is the paragraph styles file.
  std::vector<uint32_t> ids{7};
  std::vector<FVFile> files{document};
  Utils()->GetResourceFiles(document, ids, files);
  EXPECT_EQ(ids, (std::vector<uint32_t>{7, kCharacterStylesTypeID, kParagraphStylesTypeID, kObjectStylesTypeID,
                                        kStrokeStylesTypeID, kSwatchesTypeID}));
  ASSERT_EQ(files.size(), 6u);
  EXPECT_EQ(files[2], FVFile(WideString(u"/docs/Brochure_ParagraphStyles.fvrf")));
}

TEST_F(ZEBUtilsTest, ResourceFilesAreKnownByExtensionWhateverTheCase) {
  // Registered in mixed case, then matched by both .fvlk and .FVLK below, so case is ignored on
  // the registered side too.
  host::AddFileExtension(kResourceFileTypeID, WideString(u"FvLk"));
  const struct {
    const char16_t* file;
    bool expected;
  } rows[] = {{u"/a/X.fvrf", true}, {u"/a/X.FVRF", true}, {u"/a/x.fvrs", true}, {u"/a/x.fvlk", true},
              {u"/a/x.FVLK", true}, {u"/a/fvrf", false},  {u"/a/x.fvrf.bak", false}, {u"/a/x.fvjb", false}};
  for (const auto& row : rows) {
    EXPECT_EQ(Utils()->IsResourceFile(FVFile(WideString(row.file))) != kFalse, row.expected)
        << WideString(row.file).ToUTF8();
  }
  // Half a second apart counts as equal and three seconds as different. Where the tolerance ends
  // between the two is left open.
  const uint64_t second = 10000000;
  const uint64_t t = 132000000000000000ull;
  EXPECT_TRUE(Utils()->AreFileTimesEqual(t, t + second / 2));
  EXPECT_FALSE(Utils()->AreFileTimesEqual(t, t + 3 * second));
}

TEST_F(ZEBUtilsTest, AssetNamesTakeTheLeafsExtensionOnly) {
  // The extension starts at the last dot of the leaf, so a.tar.gz gives .gz and the dot in my.dir
  // is ignored. An extension holding a backslash or a control character is dropped whole, while a
  // bare trailing dot and non-ASCII letters stay.
  const struct {
    const char16_t* file;
    uint32_t number;
    const char16_t* expected;
  } rows[] = {{u"/pics/a.png", 1, u"asset1.png"},      {u"/pics/README", 2, u"asset2"},
              {u"/pics/a.tar.gz", 3, u"asset3.gz"},    {u"/my.dir/file", 4, u"asset4"},
              {u"/pics/odd.x\\y", 5, u"asset5"},       {u"/pics/trail.", 6, u"asset6."},
              {u"/pics/line.x\ny", 7, u"asset7"},      {u"/pics/bell.\x07", 8, u"asset8"},
              {u"/pics/del.x\x7F", 9, u"asset9"},      {u"/pics/ok.\u00E9t\u00E9", 10, u"asset10.\u00E9t\u00E9"}};
  for (const auto& row : rows) {
    EXPECT_EQ(AssetName(row.number, FVFile(WideString(row.file))), WideString(row.expected))
        << WideString(row.file).ToUTF8();
  }
}

}  // namespace
