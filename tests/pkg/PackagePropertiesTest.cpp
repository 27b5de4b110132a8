// Entry properties: zip-level keys kept in the records, XML-kept keys in
// "META-INF/pkgproperties.xml", read through the test's expat parser.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "pkg/IPkgStream.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/PkgPropertyMgr.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "tests/pkg/ExpatXMLParser.h"
#include "tests/pkg/PackageTestSupport.h"
#include "tests/pkg/ZipTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using pkg::zip::ZipPackageFactory;
using pkgtest::CodeOf;
using pkgtest::ReadEntry;
using pkgtest::WriteEntry;

// Sets, stores and rereads entry properties by two routes: DOS date, time and type/creator go into
// the zip records, while datetime, mac_type and mac_creator go into an XML document inside the
// package. The XML route needs a parser handed in when the package is created or opened; without
// one those keys are refused. Tests build a package with Create, or with WithDocument when the XML
// itself is the input, then open it again and compare values. A created package is already in an
// update, so properties can be set and committed at once, whereas an opened one needs BeginUpdate
// first.
class PackagePropertiesTest : public pkgtest::PackageTest {
 protected:
  std::shared_ptr<pkg::IPackage> Create(const std::string& path, pkg::IXMLParser* parser) {
    return factory().CreatePackage(path, "application/x-test", true, nullptr, nullptr, parser);
  }

  // A package whose properties document is the given text.
  std::string WithDocument(const std::string& name, const std::string& doc) {
    // The document goes in as an ordinary entry of a package that has no parser, so the text
    // reaches the archive as given, even when it is malformed. Entry "a" exists so that properties
    // in the document have something to belong to.
    const std::string path = Path(name);
    auto package = Create(path, nullptr);
    WriteEntry(*package, "a", "x");
    WriteEntry(*package, "META-INF/pkgproperties.xml", doc);
    package->CommitUpdate();
    return path;
  }

  // GoogleTest builds a new fixture for each test, so this parser is shared by the packages of one
  // test but not between tests.
  pkgtest::ExpatXMLParser parser_;
};

const char kNs[] = "http://ns.example.invalid/ucf/1.0/";

// Pins the document byte for byte. The expected text is ordered differently from the calls:
// "a&..." comes before "b/x" although it was written later, and the properties run datetime,
// mac_type, mac_creator although the creator was set first. A change to that order or to the white
// space breaks this test.
TEST_F(PackagePropertiesTest, DocumentIsWrittenExactlyAndReadsBack) {
  const std::string path = Path("props.ucf");
  // Holds the characters that need escaping in an XML attribute, and two-byte UTF-8 letters that
  // must go through unescaped.
  const std::string odd = "a&<>\"q \xC3\xA9t\xC3\xA9";
  {
    auto package = Create(path, &parser_);
    WriteEntry(*package, "b/x", "one");
    WriteEntry(*package, odd, "two");
    for (const std::string& name : {std::string("b/x"), odd}) {
      auto file = package->GetFile(name, true);
      file->SetProperty(pkg::PkgPropMacCreator, "CREA&\"<");
      file->SetProperty(pkg::PkgPropDateTime, "2009-03-07T14:05:09Z");
      // Tab, line feed and carriage return are expected as character references. A bare carriage
      // return would be turned into a line feed by any conforming XML parser, and the value would
      // not read back the same.
      file->SetProperty(pkg::PkgPropMacType, "54455854\t\n\r");
    }
    package->CommitUpdate();
  }
  std::string out;
  // Python fetches the document, so the comparison does not depend on the library's own reading of
  // the entry.
  ASSERT_EQ(pkgtest::RunPython("import sys, zipfile\n"
                               "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1])"
                               ".read('META-INF/pkgproperties.xml'))\n",
                               path, &out),
            0)
      << out;
  const std::string props =
      "<prop key=\"datetime\">2009-03-07T14:05:09Z</prop>\n"
      "<prop key=\"mac_type\">54455854&#9;&#10;&#13;</prop>\n"
      "<prop key=\"mac_creator\">CREA&amp;&quot;&lt;</prop>\n";
  EXPECT_EQ(out, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<pkgProperties xmlns=\"") +
                     kNs +
                     "\">\n<package/>\n<entries>\n"
                     "<entry path=\"a&amp;&lt;&gt;&quot;q \xC3\xA9t\xC3\xA9\">\n" +
                     props + "</entry>\n<entry path=\"b/x\">\n" + props +
                     "</entry>\n</entries>\n</pkgProperties>\n");
  EXPECT_EQ(pkgtest::UnzipTest(path, &out), 0) << out;

  // Reads the same values with a parser block of 1 and of 4096. Expat may hand over one run of
  // text in several pieces, above all around references such as &#9; and &amp;, so the pieces have
  // to be joined into one value.
  for (size_t block : {size_t{1}, size_t{4096}}) {
    pkgtest::ExpatXMLParser parser(block);
    auto package = factory().OpenPackage(path, pkg::kPkgOpenRead, nullptr, nullptr, &parser);
    auto file = package->GetFile(odd, true);
    EXPECT_EQ(file->GetProperty(pkg::PkgPropDateTime), "2009-03-07T14:05:09Z") << block;
    EXPECT_EQ(file->GetProperty(pkg::PkgPropMacType), "54455854\t\n\r") << block;
    EXPECT_EQ(file->GetProperty(pkg::PkgPropMacCreator), "CREA&\"<") << block;
  }
}

// Runs through the error codes of SetProperty and GetProperty. The order matters: the first check
// needs a package that has just left its update, and the table needs one that is inside an update,
// or its cases would give kErrNotInUpdate in place of their own codes.
TEST_F(PackagePropertiesTest, Refusals) {
  auto package = Create(Path("refuse.ucf"), &parser_);
  WriteEntry(*package, "f", "x");
  // This handle is taken before the commit and used again afterwards, both outside an update and
  // in the next one.
  auto file = package->GetFile("f", true);
  package->CommitUpdate();
  EXPECT_EQ(CodeOf([&] { file->SetProperty(pkg::PkgPropDateTime, "x"); }), pkg::kErrNotInUpdate);
  package->BeginUpdate();
  struct Case {
    const char* what;
    std::function<void()> op;
    int code;
  };
  // CodeOf gives -1 when the operation raises nothing, so the last case is a success. "\xC3(" is a
  // lead byte followed by 0x28, which is no continuation byte. "\xC0\xAF" spells "/" (0x2F) in two
  // bytes, a form UTF-8 forbids.
  const Case cases[] = {
      {"key 7", [&] { file->SetProperty(7, "x"); }, pkg::kErrBadArgument},
      {"package datetime", [&] { package->SetProperty(pkg::PkgPropDateTime, "x"); },
       pkg::kErrBadArgument},
      {"control byte", [&] { file->SetProperty(pkg::PkgPropMacType, "a\x01"); },
       pkg::kErrBadArgument},
      {"bad utf-8", [&] { file->SetProperty(pkg::PkgPropMacType, "\xC3("); },
       pkg::kErrBadArgument},
      {"overlong", [&] { file->SetProperty(pkg::PkgPropMacType, "\xC0\xAF"); },
       pkg::kErrBadArgument},
      {"zip key before writing",
       [&] { package->GetFile("fresh", false)->SetProperty(pkg::PkgPropDosDate, "215A"); }, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeOf(c.op), c.code) << c.what;
  // The same key and value that "fresh" accepted are refused here, because a stream has already
  // been opened and closed for "w" and the zip-level keys have to be set before that.
  auto written = package->GetFile("w", false);
  auto stream = written->OpenStream(pkg::kPkgModeOut, false);
  stream->Close();
  EXPECT_EQ(CodeOf([&] { written->SetProperty(pkg::PkgPropDosDate, "215A"); }),
            pkg::kErrUnsupportedOperation);
  package->AbortUpdate();

  // Without a parser the XML-kept keys fail for reading as well as for writing, but the DOS date
  // still works because it comes from the zip record. Its value is four hex digits, two for each
  // byte. The same key asked of the package itself is refused.
  auto plain = Create(Path("noparser.ucf"), nullptr);
  WriteEntry(*plain, "f", "x");
  auto f = plain->GetFile("f", true);
  EXPECT_EQ(CodeOf([&] { f->GetProperty(pkg::PkgPropDateTime); }), pkg::kErrUnsupportedOperation);
  EXPECT_EQ(CodeOf([&] { f->SetProperty(pkg::PkgPropMacType, "x"); }),
            pkg::kErrUnsupportedOperation);
  EXPECT_EQ(f->GetProperty(pkg::PkgPropDosDate).size(), 4u);
  EXPECT_EQ(CodeOf([&] { plain->GetProperty(pkg::PkgPropDosDate); }),
            pkg::kErrUnsupportedOperation);
  plain->CommitUpdate();
}

// The hex strings give the bytes in record order, low byte first. "215A" is 0x5A21: year 45 + 1980
// = 2025, month 1, day 1. "B36D" is 0x6DB3: hour 13, minute 45, and 19 units of two seconds = 38.
// Python's date_time must show the same.
TEST_F(PackagePropertiesTest, ZipLevelKeysTravelInTheRecords) {
  const std::string path = Path("zipkeys.ucf");
  {
    auto package = Create(path, nullptr);
    auto file = package->GetFile("t", false);
    file->SetProperty(pkg::PkgPropDosDate, "215A");
    file->SetProperty(pkg::PkgPropDosTime, "B36D");
    // Eight bytes in hex, the ASCII text "TEXTCODE"; the Python check looks for them after "ZPIT"
    // in the extra field.
    file->SetProperty(pkg::PkgPropTypeCreator, "54455854434F4445");
    // The three properties are set before this stream opens, since after it they would be refused.
    auto stream = file->OpenStream(pkg::kPkgModeOut, false);
    stream->write("text", 4);
    stream->Close();
    package->CommitUpdate();
  }
  std::string out;
  EXPECT_EQ(pkgtest::RunPython("import sys, zipfile\n"
                               "i = zipfile.ZipFile(sys.argv[1]).getinfo('t')\n"
                               "assert i.date_time == (2025, 1, 1, 13, 45, 38), i.date_time\n"
                               "assert b'ZPITTEXTCODE' in i.extra, i.extra\n",
                               path, &out),
            0)
      << out;
  // Opened without a parser, which shows that these values come back from the records alone.
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  auto file = package->GetFile("t", true);
  EXPECT_EQ(file->GetProperty(pkg::PkgPropDosDate), "215A");
  EXPECT_EQ(file->GetProperty(pkg::PkgPropTypeCreator), "54455854434F4445");
}

// The date and time an archive gives a name stay with the name: through a
// rewrite of its data, its removal and a new entry of that name, and an
// aborted update; of two records of one name, the last one's count.
TEST_F(PackagePropertiesTest, ArchiveDatesStayWithTheirNames) {
  const std::string path = Path("dates.ucf");
  std::vector<pkgtest::ArchiveEntry> archive(4);
  archive[0].name = "a";
  // dos_stamp holds the date in its high half and the time in its low half, as numbers. The
  // properties give bytes, low byte first, so 0x5A21B36D reads as "215A" and "6DB3". That is not
  // the time "B36D" of the test above.
  archive[0].dos_stamp = 0x5A21B36D;
  archive[1].name = "b";
  archive[1].dos_stamp = 0x5A220000;
  archive[2].name = "dup";
  archive[2].dos_stamp = 0x5A230001;
  archive[3].name = "dup";
  archive[3].dos_stamp = 0x5A240002;
  for (auto& e : archive) e.data = e.name;
  pkgtest::WriteArchive(path, archive);

  auto date_of = [](pkg::IPackage& package, const std::string& name) {
    auto file = package.GetFile(name, true);
    return file->GetProperty(pkg::PkgPropDosDate) + "/" + file->GetProperty(pkg::PkgPropDosTime);
  };
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
    EXPECT_EQ(date_of(*package, "a"), "215A/6DB3");
    // The two "dup" records would give "235A/0100" and "245A/0200"; the second is the one that
    // counts.
    EXPECT_EQ(date_of(*package, "dup"), "245A/0200");
    package->GetFile("b", true)->Remove();
    package->BeginUpdate();
    // "a" is overwritten in place and "b" was removed before the update began, so both ways of
    // replacing an entry are covered. "c" was never in the archive and has no earlier date to take
    // over.
    WriteEntry(*package, "a", "new data");
    WriteEntry(*package, "b", "a new b");
    WriteEntry(*package, "c", "c");
    package->CommitUpdate();
    EXPECT_EQ(date_of(*package, "b"), "225A/0000");

    package->BeginUpdate();
    WriteEntry(*package, "d", "written, then aborted");
    // Inside the update a new entry already has a date. After the abort the name has none, as the
    // archive never gave it one.
    EXPECT_EQ(package->GetFile("d", true)->GetProperty(pkg::PkgPropDosDate).size(), 4u);
    package->AbortUpdate();
    EXPECT_EQ(package->GetFile("d", false)->GetProperty(pkg::PkgPropDosDate), "");
  }
  // Repeats the checks on a fresh open, so the dates must be in the file and not just in the first
  // package's memory.
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(ReadEntry(*package, "a"), "new data");
  EXPECT_EQ(date_of(*package, "a"), "215A/6DB3");
  EXPECT_EQ(date_of(*package, "b"), "225A/0000");
  EXPECT_EQ(date_of(*package, "dup"), "245A/0200");
  EXPECT_EQ(package->GetFile("c", true)->GetProperty(pkg::PkgPropDosDate).size(), 4u);
}

// The second open is given a parser, but nothing asks it for a property. The commit must still
// carry the existing document over rather than treat values that were never loaded as absent.
TEST_F(PackagePropertiesTest, NeverReadPropertiesSurviveAnUnrelatedCommit) {
  const std::string path = Path("survive.ucf");
  {
    auto package = Create(path, &parser_);
    WriteEntry(*package, "a", "x");
    package->GetFile("a", true)->SetProperty(pkg::PkgPropMacType, "TEXT");
    package->CommitUpdate();
  }
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite, nullptr, nullptr, &parser_);
    package->BeginUpdate();
    WriteEntry(*package, "b", "unrelated");
    package->CommitUpdate();
  }
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead, nullptr, nullptr, &parser_);
  EXPECT_EQ(package->GetFile("a", true)->GetProperty(pkg::PkgPropMacType), "TEXT");
  EXPECT_EQ(ReadEntry(*package, "b"), "unrelated");
}

// A removed entry takes its XML-kept values with it: a new entry of its
// name starts without them, and the document no longer lists them. An
// aborted update gives them back with the entry.
TEST_F(PackagePropertiesTest, RemovedEntriesLeaveNoXmlProperties) {
  struct Case {
    const char* name;
    bool read_first;      // the document was read before the removal
    bool inside_update;   // removed inside the update rather than before it
    bool write_again;     // a new entry of the name is written
    bool abort;           // the update is aborted instead of committed
  };
  // The "unread" and "read" cases differ in whether the document was loaded before the removal. If
  // it was not, a later load must not bring "OLDT" back for the new "a".
  const Case cases[] = {
      {"unread", false, true, true, false},
      {"read", true, true, true, false},
      {"before-update", false, false, true, false},
      {"not-written-again", true, true, false, false},
      {"aborted", false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(std::string(c.name) + ".ucf");
    {
      auto package = Create(path, &parser_);
      WriteEntry(*package, "a", "old a");
      // "keep" retains its value in each case. It shows that a removal touches one entry only, and
      // it leaves the document something to list; with no values left a commit drops the document,
      // and the search for path="a" would have nothing to read.
      WriteEntry(*package, "keep", "k");
      package->GetFile("a", true)->SetProperty(pkg::PkgPropMacType, "OLDT");
      package->GetFile("keep", true)->SetProperty(pkg::PkgPropMacType, "KEEP");
      package->CommitUpdate();
    }
    {
      auto package =
          factory().OpenPackage(path, pkg::kPkgOpenReadWrite, nullptr, nullptr, &parser_);
      if (c.read_first) {
        EXPECT_EQ(package->GetFile("a", true)->GetProperty(pkg::PkgPropMacType), "OLDT");
      }
      if (!c.inside_update) package->GetFile("a", true)->Remove();
      package->BeginUpdate();
      if (c.inside_update) package->GetFile("a", true)->Remove();
      if (c.write_again) {
        WriteEntry(*package, "a", "new a");
        // The old value has to be gone already inside the update, before anything is committed.
        EXPECT_EQ(package->GetFile("a", true)->GetProperty(pkg::PkgPropMacType), "");
      }
      if (c.abort) {
        package->AbortUpdate();
      } else {
        package->CommitUpdate();
      }
    }
    auto package = factory().OpenPackage(path, pkg::kPkgOpenRead, nullptr, nullptr, &parser_);
    EXPECT_EQ(package->GetFile("keep", true)->GetProperty(pkg::PkgPropMacType), "KEEP");
    // The abort undoes both the removal and the new data, so the old bytes and the old value must
    // come back together.
    if (c.abort) {
      EXPECT_EQ(ReadEntry(*package, "a"), "old a");
      EXPECT_EQ(package->GetFile("a", true)->GetProperty(pkg::PkgPropMacType), "OLDT");
    } else if (c.write_again) {
      EXPECT_EQ(ReadEntry(*package, "a"), "new a");
      EXPECT_EQ(package->GetFile("a", true)->GetProperty(pkg::PkgPropMacType), "");
    } else {
      EXPECT_EQ(package->GetEntryType("a"), pkg::kPkgEntryNone);
      EXPECT_EQ(ReadEntry(*package, "META-INF/pkgproperties.xml").find("path=\"a\""),
                std::string::npos);
    }
  }
}

// The document lists no values, and the update changes nothing; the bare commit is what removes
// the entry.
TEST_F(PackagePropertiesTest, CommitWithoutValuesRemovesTheDocument) {
  const std::string doc = std::string("<?xml version=\"1.0\"?>\n<pkgProperties><package/>"
                                      "<entries></entries></pkgProperties>\n");
  const std::string path = WithDocument("remove.ucf", doc);
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite, nullptr, nullptr, &parser_);
    package->BeginUpdate();
    package->CommitUpdate();
  }
  // No parser is needed here, as the check asks for the entry itself and not for a property.
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(package->GetEntryType("META-INF/pkgproperties.xml"), pkg::kPkgEntryNone);
  std::string out;
  EXPECT_EQ(pkgtest::UnzipTest(path, &out), 0) << out;
}

// A document is taken whole or not at all where its structure is wrong: "good" stands in the
// failing cases too, except "too long", and its value must then not appear. Unknown elements and
// keys, a path of "/" and properties of the package are passed over without harm to "a".
TEST_F(PackagePropertiesTest, InvalidDocumentsLoadNothing) {
  const std::string head = "<?xml version=\"1.0\"?>\n<pkgProperties><package/>";
  const std::string good = "<entry path=\"a\"><prop key=\"mac_type\">TEXT</prop></entry>";
  struct Case {
    const char* label;
    std::string doc;
    const char* expected;  // mac_type of "a"
  };
  // In the last case the error follows </entries>, and the values read up to there still count,
  // although </pkgProperties> never comes.
  const Case cases[] = {
      {"valid", head + "<entries>" + good + "</entries></pkgProperties>", "TEXT"},
      {"two entries", head + "<entries>" + good + "</entries><entries/></pkgProperties>", ""},
      {"no path",
       head + "<entries>" + good + "<entry><prop key=\"mac_type\">X</prop></entry></entries>"
              "</pkgProperties>",
       ""},
      {"prop in entries",
       head + "<entries>" + good + "<prop key=\"mac_type\">X</prop></entries></pkgProperties>", ""},
      {"entry in unknown",
       head + "<entries>" + good + "<x><entry path=\"b\"/></x></entries></pkgProperties>", ""},
      {"unknown between",
       head + "<other>text</other><entries>" + good + "</entries></pkgProperties>", "TEXT"},
      {"unknown key",
       head + "<entries><entry path=\"a\"><prop key=\"colour\">red</prop>"
              "<prop key=\"mac_type\">TEXT</prop></entry></entries></pkgProperties>",
       "TEXT"},
      {"package path",
       head + "<entries><entry path=\"/\"><prop key=\"mac_type\">X</prop></entry>" + good +
           "</entries></pkgProperties>",
       "TEXT"},
      {"prop in package",
       "<pkgProperties><package><prop key=\"mac_type\">X</prop></package><entries>" + good +
           "</entries></pkgProperties>",
       "TEXT"},
      {"too long", head + "<entries><entry path=\"a\"><prop key=\"mac_type\">" +
                       std::string(70000, 'x') + "</prop></entry></entries></pkgProperties>",
       ""},
      {"syntax error after", head + "<entries>" + good + "</entries><<", "TEXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = WithDocument(std::string(c.label) + ".ucf", c.doc);
    auto package = factory().OpenPackage(path, pkg::kPkgOpenRead, nullptr, nullptr, &parser_);
    std::string value;
    // Reading raises no error for any of the documents. The -1 check is what tells "no value" from
    // a failed call, since value would be empty in both cases.
    EXPECT_EQ(CodeOf([&] { value = package->GetFile("a", true)->GetProperty(pkg::PkgPropMacType); }),
              -1);
    EXPECT_EQ(value, c.expected);
  }
}

}  // namespace
