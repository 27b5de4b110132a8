// The manifest: its exact bytes, what outside XML tools make of them, the
// round trip through the reader, and what the reader refuses.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/zeblib/MemoryStreams.h"
#include "zeblib/JobBagImpl.h"
#include "zeblib/Manifest.h"
#include "zeblib/OpenActionImpl.h"
#include "zeblib/StreamFactories.h"

namespace zeblib {

using vendra::tqs::TqString;

namespace {

using testsupport::MemoryInputStream;
using testsupport::MemoryOutputStream;
using vendra::tqs::UTF8ToTqString;

TqString T(const std::string& utf8) { return UTF8ToTqString(utf8); }

// Parameters keep the order given, and one named "verb" is let through, which the round trip test
// below needs.
SmartPtr<OpenAction> MakeAction(const std::string& verb,
                                const std::vector<std::pair<std::string, std::string>>& params) {
  auto data = MakeSmart<OpenActionDataImpl>();
  for (const auto& [name, value] : params) data->SetParameter(T(name), T(value));
  return MakeSmart<OpenActionImpl>(T(verb), std::move(data));
}

// A failed write is reported but does not stop the caller, who then gets whatever bytes the stream
// took.
std::string Write(const JobBag& jobBag) {
  auto stream = MakeSmart<MemoryOutputStream>();
  EXPECT_EQ(WriteManifest(&jobBag, stream.Get()), kResultOk);
  return stream->Data();
}

// Reads `xml` into a fresh job bag; null when the read fails.
SmartPtr<JobBagImpl> Read(const std::string& xml) {
  auto stream = MakeSmart<MemoryInputStream>(xml);
  return JobBagImpl::FromManifestStream(stream.Get());
}

// The root has no namespace here although the writer puts one in, so these tests also show that
// the reader accepts a manifest without it.
std::string Document(const std::string& instruction, const std::string& body) {
  return "<?xml version=\"1.0\"?>\n" + instruction + "\n<JobBag>" + body + "</JobBag>\n";
}

// For tests of the body: with an accepted version, a refusal must come from what follows.
const char kGoodVersion[] = "<?vfd JobBagVersion=\"1.0\" Creator=\"x\"?>";

class ManifestTest : public testsupport::TempDirTest {};

TEST_F(ManifestTest, WritesTheExactLayoutThatOutsideParsersAccept) {
  SmartPtr<JobBagImpl> jobBag = JobBagImpl::CreateEmpty();
  ASSERT_EQ(jobBag->SetRole(T("Proof & print")), kResultOk);
  // The value of z holds a quote, angle brackets, apostrophes and a non-ASCII letter, so the
  // writer has to escape the first three kinds and pass the letter through as UTF-8.
  ASSERT_EQ(jobBag->AddOpenAction(MakeAction("open", {{"a", "1"}, {"z", "<\"caf\xC3\xA9\"> 'x'"}})),
            kResultOk);
  ASSERT_EQ(jobBag->AddAsset(T("a1"), T("assets/asset1.png"), false, T("img"), nullptr), kResultOk);
  // The empty category must leave the userCategory attribute out, not write it empty.
  ASSERT_EQ(jobBag->AddAsset(T("a2"), T("x y"), false, TqString(), nullptr), kResultOk);

  // Two kinds of escaping meet here. Role and parameters get XML entities, so & becomes &amp;,
  // while assets get percent escapes, so "x y" becomes x%20y and a slash becomes %2F. The empty
  // std::string in front makes the + signs join strings, as two literals cannot be added.
  const std::string expected = std::string() +
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<?vfd JobBagVersion=\"1.0\" Creator=\"Folvane 7.0\"?>\r\n"
      "<JobBag xmlns=\"" + kJobBagNamespaceURI + "\" role=\"Proof &amp; print\">\r\n"
      "\t<OpenActions>\r\n"
      "\t\t<OpenAction verb=\"open\" a=\"1\" z=\"&lt;&quot;caf\xC3\xA9&quot;&gt; &apos;x&apos;\"/>\r\n"
      "\t</OpenActions>\r\n"
      "\t<Entry id=\"a1\" asset=\"assets%2Fasset1.png\" userCategory=\"img\"/>\r\n"
      "\t<Entry id=\"a2\" asset=\"x%20y\"/>\r\n"
      "</JobBag>\r\n";
  const std::string written = Write(*jobBag);
  ASSERT_EQ(written, expected);

  const std::filesystem::path file = dir() / "Manifest.fvjb";
  testsupport::WriteFile(file, written);
  std::string out;
  // With --noout xmllint prints nothing but errors, so its output serves as the failure message.
  EXPECT_EQ(testsupport::RunCommand("xmllint --noout '" + file.string() + "'", &out), 0) << out;
  // ElementTree spells names as {namespace}tag, so find and the tag comparison succeed only if the
  // namespace was written correctly.
  const std::string script =
      "import sys, xml.etree.ElementTree as E\n"
      "r = E.parse(sys.argv[1]).getroot()\n"
      "ns = '{" + std::string(kJobBagNamespaceURI) + "}'\n"
      "a = r.find(ns + 'OpenActions').find(ns + 'OpenAction').attrib\n"
      "e = r.findall(ns + 'Entry')\n"
      "print(r.tag == ns + 'JobBag', r.get('role'), a['verb'], a['a'], a['z'],\n"
      "      e[0].get('asset'), e[0].get('userCategory'), e[1].get('userCategory'))\n";
  testsupport::WriteFile(dir() / "check.py", script);
  // The encoding is fixed because the script prints an accented letter, which could fail or come
  // out differently under another locale.
  const std::string command = "PYTHONIOENCODING=utf-8 python3 '" + (dir() / "check.py").string() +
                              "' '" + file.string() + "'";
  ASSERT_EQ(testsupport::RunCommand(command, &out), 0) << out;
  // The XML parser undoes the entities but not the percent escapes, so the asset is still
  // assets%2Fasset1.png. None stands for the absent category of the second entry.
  EXPECT_EQ(out, "True Proof & print open 1 <\"caf\xC3\xA9\"> 'x' assets%2Fasset1.png img None\n");
}

TEST_F(ManifestTest, EmptyJobBagHasNoContainerAndNullActionsAreSkipped) {
  SmartPtr<JobBagImpl> jobBag = JobBagImpl::CreateEmpty();
  EXPECT_EQ(Write(*jobBag).find("OpenActions"), std::string::npos);
  // A null action is refused when it is added, so it does not reach the writer.
  EXPECT_EQ(jobBag->AddOpenAction(nullptr), kResultInvalidArgument);
}

TEST_F(ManifestTest, RoundTripKeepsTextsAndOrders) {
  struct Case {
    std::string role, asset, category;
  };
  // The cases cover XML's special characters, accents with a space, an empty role and characters
  // of three and four UTF-8 bytes. The third asset already contains %20 and must come back with
  // it: the percent sign itself has to be escaped, as a%2520b, because the reader decodes once.
  const Case cases[] = {
      {"a & b < c > d \" e ' f", "assets/asset1.png", "img"},
      {"caf\xC3\xA9", "dossier/\xC3\xA9t\xC3\xA9 1.png", ""},
      {"", "file:///home/u/a%20b.png", "x&y"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x98\x80.png", "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asset);
    SmartPtr<JobBagImpl> jobBag = JobBagImpl::CreateEmpty();
    ASSERT_EQ(jobBag->SetRole(T(c.role)), kResultOk);
    ASSERT_EQ(jobBag->AddAsset(T("id"), T(c.asset), false, T(c.category), nullptr), kResultOk);
    const std::string written = Write(*jobBag);
    // Asset texts travel as ASCII escapes of their UTF-8 bytes.
    size_t start = written.find("asset=\"") + 7;
    // The value starts 7 characters after the match, the length of asset=" with its quote, and
    // ends at the next quote.
    std::string value = written.substr(start, written.find('"', start) - start);
    EXPECT_EQ(value.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%"),
              std::string::npos) << value;
    // The attribute is missing exactly when the category is empty; the reader then turns its
    // absence back into an empty text.
    EXPECT_EQ(written.find("userCategory") == std::string::npos, c.category.empty());

    SmartPtr<JobBagImpl> read = Read(written);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetRole(), T(c.role));
    TqString id, asset, category;
    ASSERT_TRUE(read->GetAsset(0, &id, &asset, &category));
    EXPECT_EQ(asset, T(c.asset));
    EXPECT_EQ(category, T(c.category));
  }
}

TEST_F(ManifestTest, OpenActionsRoundTripWithoutTheirVerbParameter) {
  SmartPtr<JobBagImpl> jobBag = JobBagImpl::CreateEmpty();
  // The verb is written as an attribute of the same element, and XML forbids two attributes of one
  // name, so the parameter "verb" has to be dropped.
  ASSERT_EQ(jobBag->AddOpenAction(MakeAction("print", {{"z", "2"}, {"verb", "other"}, {"a", "1"}})),
            kResultOk);
  const std::string written = Write(*jobBag);
  // The writer keeps the order in which parameters were added, z before a; the order changes only
  // on reading.
  EXPECT_NE(written.find("<OpenAction verb=\"print\" z=\"2\" a=\"1\"/>"), std::string::npos);

  SmartPtr<JobBagImpl> read = Read(written);
  ASSERT_TRUE(read);
  SmartPtr<OpenAction> action = read->GetOpenAction(0);
  ASSERT_TRUE(action);
  EXPECT_EQ(action->GetVerb(), T("print"));
  SmartPtr<OpenActionData> data = action->GetData();
  ASSERT_EQ(data->GetParameterCount(), 2u);
  TqString name, value;
  // The reader takes attributes in name order.
  ASSERT_TRUE(data->GetParameterAt(0, &name, &value));
  EXPECT_EQ(name, T("a"));
  ASSERT_TRUE(data->GetParameterAt(1, &name, &value));
  EXPECT_EQ(name, T("z"));
  // The verb attribute goes to GetVerb alone and is not repeated among the parameters.
  EXPECT_FALSE(data->HasParameter(T("verb")));
}

TEST_F(ManifestTest, VersionInstructionDecides) {
  struct Case {
    std::string instructions;
    bool accepted;
  };
  // The version counts as a number, so 1, 1.0 and 1.00 are equal. Double quotes are required,
  // since the text of a processing instruction is not parsed as XML attributes, and the target vfd
  // is case-sensitive. With two instructions, one bad version refuses the manifest, but a second
  // one without a version does no harm.
  const Case cases[] = {
      {"<?vfd JobBagVersion=\"1\"?>", true},
      {"<?vfd JobBagVersion=\"1.0\"?>", true},
      {"<?vfd JobBagVersion=\"1.00\" Creator=\"any\"?>", true},
      {"<?vfd JobBagVersion=\"1.1\"?>", false},
      {"<?vfd JobBagVersion=\"2.0\"?>", false},
      {"<?vfd JobBagVersion='1.0'?>", false},
      {"", false},
      {"<?vfd Creator=\"x\"?>", false},
      {"<?vfd JobBagVersion=\"1.0\"?><?vfd JobBagVersion=\"1.1\"?>", false},
      {"<?vfd JobBagVersion=\"1.0\"?><?vfd Creator=\"x\"?>", true},
      {"<?VFD JobBagVersion=\"1.0\"?>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instructions);
    EXPECT_EQ(static_cast<bool>(Read(Document(c.instructions, ""))), c.accepted);
  }
}

TEST_F(ManifestTest, StructureRules) {
  // Entries count at any depth, even inside OpenActions, but need both id and asset. An OpenAction
  // needs a verb and an OpenActions ancestor, not necessarily its direct parent, so "deep" is
  // taken and "at-root" is not.
  SmartPtr<JobBagImpl> read = Read(Document(kGoodVersion,
      "<OpenActions>"
      "<Entry id=\"inside-actions\" asset=\"a\"/>"
      "<Group><OpenAction verb=\"deep\"/></Group>"
      "<OpenAction noverb=\"x\"/>"
      "</OpenActions>"
      "<OpenAction verb=\"at-root\"/>"
      "<Entry asset=\"no-id\"/><Entry id=\"no-asset\"/>"
      "<Folder><Entry id=\"nested\" asset=\"b\" userCategory=\"c\"/></Folder>"
      "<Entry id=\"literal\" asset=\"abc%\"/>"
      "<Entry id=\"nested\" asset=\"duplicate\"/>"));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->GetOpenActionCount(), 1u);
  EXPECT_EQ(read->GetOpenAction(0)->GetVerb(), T("deep"));
  std::vector<std::string> ids;
  TqString id, asset;
  // GetAsset returns false for the first index past the end, which ends the loop.
  for (uint32_t i = 0; read->GetAsset(i, &id, &asset, nullptr); ++i) ids.push_back(ToUTF8(id));
  // Document order is kept, and a repeated id is not merged: "nested" appears twice.
  EXPECT_EQ(ids, (std::vector<std::string>{"inside-actions", "nested", "literal", "nested"}));
  ASSERT_TRUE(read->GetAsset(2, nullptr, &asset, nullptr));
  // A percent sign with no digits after it is kept as plain text and does not make the manifest
  // fail.
  EXPECT_EQ(asset, T("abc%"));

  // Another root with a good version reads as an empty job bag.
  SmartPtr<JobBagImpl> other = Read(std::string(kGoodVersion) + "<Other role=\"r\"><Entry id=\"x\" asset=\"y\"/></Other>");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->GetAssetCount(), 0u);
  EXPECT_TRUE(other->GetRole().IsEmpty());
}

TEST_F(ManifestTest, MalformedManifestsFailWithoutThrowing) {
  const std::string good = Document(kGoodVersion, "<Entry id=\"a\" asset=\"b\"/>");
  // Besides broken XML, an unknown entity and an unclosed Entry, the list holds one well-formed
  // document: x%00y is refused because its escape stands for a NUL character.
  const std::string cases[] = {
      good.substr(0, good.size() / 2),
      "not xml at all",
      "",
      Document(kGoodVersion, "<Entry id=\"a\" asset=\"&bogus;\"/>"),
      Document(kGoodVersion, "<Entry id=\"a\" asset=\"x%00y\"/>"),
      Document(kGoodVersion, "<Entry id=\"a\" asset=\"b\"></JobBag>"),
  };
  for (const std::string& xml : cases) {
    SCOPED_TRACE(xml);
    // Failure has to arrive as a null pointer; an exception leaving Read would itself fail the
    // test.
    EXPECT_FALSE(Read(xml));
  }
  EXPECT_FALSE(JobBagImpl::FromManifestStream(nullptr));
}

TEST_F(ManifestTest, ShortWritesAndMissingArgumentsAreReported) {
  SmartPtr<JobBagImpl> jobBag = JobBagImpl::CreateEmpty();
  // The XML declaration with its line end alone takes 57 bytes, so 40 cannot hold even the first
  // line.
  auto small = MakeSmart<MemoryOutputStream>(40);
  EXPECT_EQ(WriteManifest(jobBag.Get(), small.Get()), kResultIOError);
  // A full disk takes none of it; the manifest is written in blocks, so the
  // failure shows only at the last one.
  if (std::filesystem::exists("/dev/full")) {
    // /dev/full opens like a normal file but reports a full disk on writing, so the stream is
    // created and the error must come from WriteManifest.
    SmartPtr<OutputStream> full = CreateOutputStreamForFile(vendra::tqs::TqFile("/dev/full"));
    ASSERT_TRUE(full);
    EXPECT_EQ(WriteManifest(jobBag.Get(), full.Get()), kResultIOError);
  }
  auto stream = MakeSmart<MemoryOutputStream>();
  // The other argument is valid in both calls, so the result is due to the null alone. It is
  // kResultFailed, distinct from the kResultIOError of a stream that cannot take the bytes.
  EXPECT_EQ(WriteManifest(nullptr, stream.Get()), kResultFailed);
  EXPECT_EQ(WriteManifest(jobBag.Get(), nullptr), kResultFailed);
}

}  // namespace
}  // namespace zeblib
