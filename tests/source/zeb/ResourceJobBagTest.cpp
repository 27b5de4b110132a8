// Resources exported into job bags, judged from outside: the archives by
// unzip and Python, the snippets by an XML parser, the dependency records
// by exempi.
#include <exempi/xmp.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/StreamUtil.h"
#include "platform/tqs/CoreFileUtils.h"
#include "source/components/zeb/ResourceDependencies.h"
#include "source/components/zeb/ZEBResourceKinds.h"
#include "source/components/zeb/ZEBUtils.h"
#include "tests/pkg/PackageTestSupport.h"
#include "tests/source/zeb/ZEBResourceTest.h"

namespace {

namespace fs = std::filesystem;
using host::QPtr;
using host::RefAttribute;
using namespace zeb;

// Unpacks an archive with Python's zipfile into `into`; the entry names in
// the archive's order.
std::vector<std::string> Unpack(const fs::path& archive, const fs::path& into) {
  std::string out;
  const int rc = pkgtest::RunPython(
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "z.extractall(sys.argv[1] + '.d')\n"
      "print('\\n'.join(z.namelist()))\n",
      archive, &out);
  EXPECT_EQ(rc, 0) << out;
  std::error_code ignored;
  fs::rename(archive.string() + ".d", into, ignored);
  std::vector<std::string> names;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) names.push_back(line);
  }
  return names;
}

// What one snippet file says, read by Python's XML parser: the Self of each
// element directly under SnippetRoot, and the dependency packet.
struct Snippet {
  bool wellFormed = false;
  std::vector<std::string> selves;
  std::string packet;
};

Snippet ReadSnippet(const fs::path& file) {
  Snippet snippet;
  std::string out;
  snippet.wellFormed = pkgtest::RunPython(
                           "import sys, xml.etree.ElementTree as ET\n"
                           "root = ET.parse(sys.argv[1]).getroot()\n"
                           "assert root.tag == 'SnippetRoot', root.tag\n"
                           "for child in root:\n"
                           "    if child.tag.endswith('xmpmeta'): continue\n"
                           "    print(child.get('Self'))\n",
                           file, &out) == 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) snippet.selves.push_back(line);
  const std::string text = testsupport::ReadFile(file);
  const size_t begin = text.find("<?xpacket begin");
  const size_t end = text.find("<?xpacket end");
  if (begin != std::string::npos && end != std::string::npos) {
    snippet.packet = text.substr(begin, text.find("?>", end) + 2 - begin);
  }
  EXPECT_EQ(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?fvx SnippetType=\"DocumentResource\"?>\n"
                      "<SnippetRoot>\n"),
            0u)
      << file;
  return snippet;
}

// The ResourceList of a packet: each item's Name and its dependencies as "HRef Name".
std::map<std::string, std::vector<std::string>> ReadRecord(const std::string& packet) {
  std::map<std::string, std::vector<std::string>> record;
  if (packet.empty()) return record;
  XmpPtr xmp = xmp_new_empty();
  EXPECT_TRUE(xmp_parse(xmp, packet.data(), packet.size()));
  XmpStringPtr value = xmp_string_new();
  const auto get = [&](const std::string& path) -> std::optional<std::string> {
    if (!xmp_get_property(xmp, kResourceDependencyNamespaceURI, path.c_str(), value, nullptr)) return std::nullopt;
    return std::string(xmp_string_cstr(value));
  };
  for (int i = 1;; ++i) {
    const std::string item = "ResourceList[" + std::to_string(i) + "]";
    const auto name = get(item + "/zeb:Name");
    if (!name) break;
    EXPECT_EQ(get(item + "/zeb:Type"), "");
    std::vector<std::string>& dependencies = record[*name];
    for (int d = 1;; ++d) {
      const std::string dependency = item + "/zeb:Dependencies[" + std::to_string(d) + "]";
      const auto href = get(dependency + "/zeb:HRef");
      if (!href) break;
      dependencies.push_back(*href + " " + get(dependency + "/zeb:Name").value_or("?"));
    }
  }
  xmp_string_free(value);
  xmp_free(xmp);
  return record;
}

std::set<std::string> Set(const std::vector<std::string>& items) { return {items.begin(), items.end()}; }

// The manifest names an asset by its path with "/" escaped.
std::string ManifestAsset(std::string path) {
  for (size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at)) path.replace(at, 1, "%2F");
  return "asset=\"" + path + "\"";
}

class ResourceJobBagTest : public testsupport::ZEBResourceTest {
 protected:
  void SetUp() override {
    ZEBResourceTest::SetUp();
    s_ = AddSample();
  }
  UIDList List(std::vector<UID> uids) {
    UIDList list(doc().DataBase());
    for (UID uid : uids) list.Append(uid);
    return list;
  }
  // A write stream on the file, as a caller of the stream forms opens it.
  QPtr<IQzStream> FileStream(const fs::path& path) {
    return QPtr<IQzStream>(StreamUtil::CreateFileStreamWrite(File(path), 10, 0x3F3F3F3F, 0x3F3F3F3F));
  }
  // Checks the archive with the outside tools and unpacks it.
  std::vector<std::string> Judge(const fs::path& archive, const fs::path& into) {
    std::string out;
    EXPECT_EQ(pkgtest::UnzipTest(archive, &out), 0) << out;
    EXPECT_EQ(pkgtest::PythonTestZip(archive, &out), 0) << out;
    return Unpack(archive, into);
  }
  ZEBUtils* Impl() { return static_cast<ZEBUtils*>(Utils().get()); }

  Sample s_{};
};

TEST_F(ResourceJobBagTest, ExportedResourcesLieInOneSnippetPerKindWithTheirDependencies) {
  const fs::path bag = dir() / "Resources.fvjb.zip";
  {
    QPtr<IQzStream> stream = FileStream(bag);
    ASSERT_TRUE(stream);
    ASSERT_EQ(Utils()->ExportResources(kSwatchesTypeID, List({s_.emph, s_.frame, s_.red}), stream.get()), kSuccess);
  }
  const fs::path out = dir() / "unpacked";
  const std::vector<std::string> names = Judge(bag, out);
  const std::vector<std::string> snippets = {"resources/swatches.fvds", "resources/linestyles.fvds",
                                             "resources/parastyles.fvds", "resources/charstyles.fvds",
                                             "resources/objectstyles.fvds"};
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "mimetype");
  std::vector<std::string> written = names;
  std::erase(written, "Manifest.fvjb");
  std::erase(written, "mimetype");
  EXPECT_EQ(written, snippets);
  EXPECT_EQ(names.size(), 7u);

  const std::map<std::string, std::set<std::string>> contents = {
      {"resources/swatches.fvds", {"Color/Red", "Tint/Blue 50%", "Color/Blue"}},
      {"resources/linestyles.fvds", {"StrokeStyle/Dashed"}},
      {"resources/parastyles.fvds",
       {"ParagraphStyle/Body", "ParagraphStyle/[Basic Paragraph]", "ParagraphStyle/[No paragraph style]"}},
      {"resources/charstyles.fvds", {"CharacterStyle/Emph"}},
      {"resources/objectstyles.fvds", {"ObjectStyle/Frame", "ObjectStyle/[None]"}},
  };
  const std::map<std::string, std::map<std::string, std::vector<std::string>>> records = {
      {"resources/swatches.fvds", {{"Tint/Blue 50%", {"resources/swatches.fvds Color/Blue"}}}},
      {"resources/linestyles.fvds", {}},
      {"resources/parastyles.fvds",
       {{"ParagraphStyle/Body", {"resources/parastyles.fvds ParagraphStyle/[Basic Paragraph]"}},
        {"ParagraphStyle/[Basic Paragraph]", {"resources/parastyles.fvds ParagraphStyle/[No paragraph style]"}}}},
      {"resources/charstyles.fvds", {{"CharacterStyle/Emph", {"resources/swatches.fvds Tint/Blue 50%"}}}},
      {"resources/objectstyles.fvds",
       {{"ObjectStyle/Frame",
         {"resources/objectstyles.fvds ObjectStyle/[None]", "resources/parastyles.fvds ParagraphStyle/Body",
          "resources/linestyles.fvds StrokeStyle/Dashed"}}}},
  };
  for (const std::string& name : snippets) {
    const Snippet snippet = ReadSnippet(out / name);
    EXPECT_TRUE(snippet.wellFormed) << name;
    EXPECT_EQ(snippet.selves.size(), Set(snippet.selves).size()) << name << ": each resource once";
    EXPECT_EQ(Set(snippet.selves), contents.at(name)) << name;
    EXPECT_EQ(ReadRecord(snippet.packet), records.at(name)) << name;
    EXPECT_EQ(snippet.packet.empty(), records.at(name).empty()) << name;
  }
  const std::string manifest = testsupport::ReadFile(out / "Manifest.fvjb");
  for (const std::string& name : snippets) EXPECT_NE(manifest.find(ManifestAsset(name)), std::string::npos) << name;
  EXPECT_TRUE(host::AssertLog::Records().empty());
}

TEST_F(ResourceJobBagTest, ExportsAreTheSameOnEveryRun) {
  std::string first;
  for (int run = 0; run < 3; ++run) {
    const fs::path bag = dir() / ("run" + std::to_string(run) + ".zip");
    {
      QPtr<IQzStream> stream = FileStream(bag);
      ASSERT_EQ(Utils()->ExportResources(0, List({s_.frame, s_.emph}), stream.get()), kSuccess);
    }
    Unpack(bag, dir() / ("run" + std::to_string(run)));
    std::string all;
    for (const char* name : {"swatches", "parastyles", "charstyles", "objectstyles", "linestyles"}) {
      all += testsupport::ReadFile(dir() / ("run" + std::to_string(run)) / "resources" / (std::string(name) + ".fvds"));
    }
    if (run == 0) first = all;
    EXPECT_EQ(all, first) << run;
  }
}

TEST_F(ResourceJobBagTest, AWholeDocumentPutsCharacterAndParagraphStylesEachInTheirOwnFile) {
  const fs::path bag = dir() / "Doc.zip";
  {
    QPtr<IQzStream> stream = FileStream(bag);
    QPtr<IDOMElement> root = doc().Root();
    ASSERT_EQ(Utils()->ExternalizeDocumentToStream(root.get(), {}, stream.get(), 0), kSuccess);
  }
  const std::vector<std::string> names = Judge(bag, dir() / "doc");
  EXPECT_EQ(Set(names), (std::set<std::string>{"mimetype", "Manifest.fvjb", "resources/resources.fvrs"}));
  const std::vector<std::string> nested = Judge(dir() / "doc" / "resources" / "resources.fvrs", dir() / "nested");
  EXPECT_EQ(nested.size(), 7u);
  const Snippet paragraphs = ReadSnippet(dir() / "nested" / "resources" / "parastyles.fvds");
  const Snippet characters = ReadSnippet(dir() / "nested" / "resources" / "charstyles.fvds");
  EXPECT_EQ(Set(paragraphs.selves), (std::set<std::string>{"ParagraphStyle/[No paragraph style]",
                                                           "ParagraphStyle/[Basic Paragraph]", "ParagraphStyle/Body"}));
  EXPECT_EQ(Set(characters.selves), (std::set<std::string>{"CharacterStyle/[No character style]", "CharacterStyle/Emph"}));
  const Snippet swatches = ReadSnippet(dir() / "nested" / "resources" / "swatches.fvds");
  EXPECT_EQ(swatches.selves.size(), 7u) << "the protected swatches come along";
}

TEST_F(ResourceJobBagTest, ReferencesToWhatNoKindCarriesAreLeftOut) {
  const UID kinsoku = doc().AddKinsokuTable(WideString(u"Hard"));
  const UID strict = doc().AddStyle(kParagraphStyleElement, WideString(u"Strict"), kInvalidUID,
                                    {RefAttribute(kKinsokuAttribute, kinsoku), RefAttribute(kFillColorAttribute, s_.red)});
  const fs::path bag = dir() / "Kinsoku.zip";
  {
    QPtr<IQzStream> stream = FileStream(bag);
    ASSERT_EQ(Utils()->ExportResources(0, List({strict}), stream.get()), kSuccess);
  }
  const std::vector<std::string> names = Judge(bag, dir() / "k");
  EXPECT_EQ(Set(names), (std::set<std::string>{"mimetype", "Manifest.fvjb", "resources/parastyles.fvds",
                                               "resources/swatches.fvds"}));
  const Snippet paragraphs = ReadSnippet(dir() / "k" / "resources" / "parastyles.fvds");
  EXPECT_EQ(ReadRecord(paragraphs.packet),
            (std::map<std::string, std::vector<std::string>>{
                {"ParagraphStyle/Strict", {"resources/swatches.fvds Color/Red"}}}));
  EXPECT_TRUE(host::AssertLog::Records().empty());
}

TEST_F(ResourceJobBagTest, LinkedFilesAreCopiedUnderAssetsInLinkOrder) {
  const fs::path pictures = dir() / "pictures";
  fs::create_directories(pictures / "my.dir");
  const std::string big = pkgtest::RandomBytes(3 << 20, 7);
  testsupport::WriteFile(pictures / "a.png", big);
  testsupport::WriteFile(pictures / "README", "read me");
  testsupport::WriteFile(pictures / "skipped.png", "not taken");
  testsupport::WriteFile(pictures / "my.dir" / "a.tar.gz", "tar");
  doc().AddLink(WideString::FromUTF8((pictures / "a.png").string()));
  doc().AddLink(WideString::FromUTF8((pictures / "skipped.png").string()), 2);
  doc().AddLink(WideString::FromUTF8((pictures / "README").string()));
  doc().AddLink(WideString::FromUTF8((pictures / "my.dir" / "a.tar.gz").string()));
  const fs::path bag = dir() / "WithAssets.zip";
  {
    QPtr<IQzStream> stream = FileStream(bag);
    QPtr<IDOMElement> root = doc().Root();
    ASSERT_EQ(Utils()->ExternalizeDocumentToStream(root.get(), {kSwatchesTypeID}, stream.get(),
                                                   IZEBUtils::kExternalizeAssets | IZEBUtils::kExternalizeCopyAssets),
              kSuccess);
  }
  const std::vector<std::string> names = Judge(bag, dir() / "w");
  EXPECT_EQ(Set(names), (std::set<std::string>{"mimetype", "Manifest.fvjb", "resources/resources.fvrs",
                                               "assets/asset1.png", "assets/asset2", "assets/asset3.gz"}));
  EXPECT_EQ(testsupport::ReadFile(dir() / "w" / "assets" / "asset1.png"), big);
  EXPECT_EQ(testsupport::ReadFile(dir() / "w" / "assets" / "asset2"), "read me");
  EXPECT_EQ(testsupport::ReadFile(dir() / "w" / "assets" / "asset3.gz"), "tar");
  const std::string manifest = testsupport::ReadFile(dir() / "w" / "Manifest.fvjb");
  for (const char* asset : {"assets/asset1.png", "assets/asset2", "assets/asset3.gz", "resources/resources.fvrs"}) {
    EXPECT_NE(manifest.find(ManifestAsset(asset)), std::string::npos) << asset << "\n" << manifest;
  }
}

// A name the manifest could not hold: the copy goes without its extension
// instead of failing the whole export.
TEST_F(ResourceJobBagTest, ALinkedFileWithAControlCharacterInItsExtensionIsCopiedWithoutIt) {
  const fs::path linked = dir() / "pictures" / "line.x\ny";
  testsupport::WriteFile(linked, "odd name");
  doc().AddLink(WideString::FromUTF8(linked.string()));
  const fs::path bag = dir() / "Odd.zip";
  {
    QPtr<IQzStream> stream = FileStream(bag);
    QPtr<IDOMElement> root = doc().Root();
    ASSERT_EQ(Utils()->ExternalizeDocumentToStream(root.get(), {kSwatchesTypeID}, stream.get(),
                                                   IZEBUtils::kExternalizeAssets | IZEBUtils::kExternalizeCopyAssets),
              kSuccess);
  }
  EXPECT_EQ(Set(Judge(bag, dir() / "o")),
            (std::set<std::string>{"mimetype", "Manifest.fvjb", "resources/resources.fvrs", "assets/asset1"}));
  EXPECT_EQ(testsupport::ReadFile(dir() / "o" / "assets" / "asset1"), "odd name");
}

TEST_F(ResourceJobBagTest, AFailurePartWayCommitsNothing) {
  QPtr<IDOMElement> root = doc().Root();
  const fs::path missing = dir() / "gone.png";
  const struct {
    const char* what;
    std::vector<uint32_t> typeIDs;
    uint32_t flags;
    bool addMissingLink;
    bool addFilelessLink;
  } rows[] = {
      {"an unknown kind", {kSwatchesTypeID, 0x4204}, 0, false, false},
      {"as a link", {}, IZEBUtils::kExternalizeAsLink, false, false},
      {"a linked file that cannot be read", {}, IZEBUtils::kExternalizeAssets | IZEBUtils::kExternalizeCopyAssets,
       true, false},
      {"a link without a file, not copying", {}, IZEBUtils::kExternalizeAssets, false, true},
  };
  for (const auto& row : rows) {
    std::unique_ptr<host::Document> own = std::make_unique<host::Document>();
    if (row.addMissingLink) own->AddLink(WideString::FromUTF8(missing.string()));
    if (row.addFilelessLink) own->AddLink(WideString(), 0, kSuccess, false);
    QPtr<IDOMElement> ownRoot = own->Root();
    const fs::path bag = dir() / (std::string(row.what) + ".zip");
    {
      QPtr<IQzStream> stream = FileStream(bag);
      EXPECT_EQ(Utils()->ExternalizeDocumentToStream(ownRoot.get(), row.typeIDs, stream.get(), row.flags), kFailure)
          << row.what;
    }
    EXPECT_EQ(fs::file_size(bag), 0u) << row.what << ": nothing was committed over the caller's file";
    const fs::path folder = dir() / (std::string(row.what) + " folder");
    fs::create_directories(folder);
    EXPECT_EQ(Utils()->ExternalizeDocumentToFile(ownRoot.get(), row.typeIDs, File(folder / "Manifest.fvjb"), row.flags),
              kFailure)
        << row.what;
    EXPECT_FALSE(fs::exists(folder / "Manifest.fvjb")) << row.what;
  }
  std::vector<std::string> leftovers;
  for (const auto& entry : fs::directory_iterator(dir())) leftovers.push_back(entry.path().filename().string());
  for (const std::string& name : leftovers) {
    EXPECT_FALSE(vendra::tqs::CoreFileUtils::IsTempFileBesideName(vendra::tqs::UTF8ToTqString(name))) << name;
  }
  QPtr<IQzStream> memory(host::CreateMemoryStreamWrite());
  EXPECT_EQ(Utils()->ExportResources(0, List({s_.blue}), memory.get()), kFailure) << "a stream without a file";
}

TEST_F(ResourceJobBagTest, TheFolderFormHasItsManifestWhereAskedAndANestedPackage) {
  const fs::path folder = dir() / "Bag with spaces & ünïcode";
  fs::create_directories(folder);
  QPtr<IDOMElement> root = doc().Root();
  ASSERT_EQ(Utils()->ExternalizeDocumentToFile(root.get(), {kStrokeStylesTypeID}, File(folder / "Job.fvjb"), 0),
            kSuccess);
  EXPECT_TRUE(fs::exists(folder / "Job.fvjb"));
  const std::vector<std::string> nested = Judge(folder / "resources" / "resources.fvrs", dir() / "nested");
  EXPECT_EQ(Set(nested), (std::set<std::string>{"mimetype", "Manifest.fvjb", "resources/linestyles.fvds"}));

  // A kind without resources still gets its package, holding only its manifest.
  const fs::path empty = dir() / "empty";
  fs::create_directories(empty);
  std::unique_ptr<host::Document> bare = std::make_unique<host::Document>();
  QPtr<IDOMElement> bareRoot = bare->Root();
  ASSERT_EQ(Utils()->ExternalizeDocumentToFile(bareRoot.get(), {kStrokeStylesTypeID}, File(empty / "Manifest.fvjb"), 0),
            kSuccess);
  EXPECT_EQ(Judge(empty / "resources" / "resources.fvrs", dir() / "bare"), (std::vector<std::string>{"mimetype", "Manifest.fvjb"}));
}

TEST_F(ResourceJobBagTest, APackageExportNeedsAPackager) {
  EXPECT_EQ(Impl()->ExportResourcesToPackage(nullptr, List({s_.blue})), kFailure);
  EXPECT_EQ(host::AssertLog::Messages(), std::vector<std::string>{"packager"});
}

}  // namespace
