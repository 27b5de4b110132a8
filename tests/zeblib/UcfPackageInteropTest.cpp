// The two ZIP engines of the project meet: archives of the job-bag library's
// own engine read through the UCF form, packages of the UCF package library
// read and updated by the job-bag library's engine.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "pkg/IPkgClientOptions.h"
#include "pkg/IXMLParser.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/PkgPropertyId.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "platform/tqs/TqFile.h"
#include "tests/support/TempDir.h"
#include "tests/zeblib/JobBagTestSupport.h"
#include "tests/zeblib/UcfPackageTestSupport.h"
#include "tests/zeblib/ZipTestSupport.h"
#include "zeblib/DosDateTime.h"
#include "zeblib/PackageFactories.h"
#include "zeblib/StreamFactories.h"
#include "zeblib/UcfPackage.h"
#include "zeblib/ZipFileReader.h"
#include "zeblib/ZipFileWriter.h"

namespace {

namespace fs = std::filesystem;
using testsupport::EntryPath;
using testsupport::FileURI;
using testsupport::FourCC;
using zeblib::SmartPtr;
using ziptest::Quote;

// A new package has no properties document to read, so the parser is never
// asked to parse; the package library only needs one to keep XML properties.
class NoDocumentParser : public pkg::IXMLParser {
 public:
  int Initialize(pkg::IXMLParser_EventHandler*) override { return 0; }
  int Parse(const char*, uint32_t, bool) override { return 1; }
  int ParseStream(std::istream&) override { return 1; }
  bool GetPosition(int*, int*) override { return false; }
  int Free() override { return 0; }
};

// Answers 2 for the data descriptor option and 0 for any other id. The python check in the second
// test, that flag value 8 is set on the entries, rests on this answer.
class AlwaysDescriptors : public pkg::IPkgClientOptions {
 public:
  uint32_t GetOption(uint32_t id) const override { return id == pkg::kPkgOptDataDescriptor ? 2 : 0; }
};

// The same four entries serve both directions, so both tests compare against one source. Being a
// map, it hands them out sorted by name. The length 3 given for b.bin matters: its first byte is
// NUL, and without the length the string would come out empty.
std::map<std::string, std::string> Entries() {
  return {{"Manifest.fvjb", "<manifest/>"},
          {"assets/a.txt", std::string(5000, 'a')},
          {"assets/b.bin", std::string("\x00\x01\xFF", 3)},
          {"sub/deep/c.txt", "the quick brown fox"}};
}

class UcfPackageInteropTest : public testsupport::TempDirTest {
 protected:
  // DOS stamps carry no zone and are read as local time. With the zone fixed at UTC, 13:45:30 in
  // the archive is 1766756730 seconds whatever machine runs the test.
  testsupport::ScopedTimeZone zone_{"UTC0"};

  // ASSERT needs a function returning void, so a failed Open is recorded here with EXPECT and the
  // reader is returned all the same.
  static SmartPtr<zeblib::IZipFileReader> OpenRarer(const fs::path& file) {
    SmartPtr<zeblib::IZipFileReader> reader = zeblib::CreateZipFileReader();
    SmartPtr<zeblib::InputStream> in =
        zeblib::CreateInputStreamForFile(vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString(file.string())));
    EXPECT_EQ(reader->Open(in), zeblib::kResultOk) << file;
    return reader;
  }

  // The marker keeps a missing entry apart from an empty one, which reads as an empty string.
  static std::string RarerEntry(zeblib::IZipFileReader& reader, const std::string& name) {
    SmartPtr<zeblib::InputStream> in = reader.OpenEntryStream(name, false);
    return in ? ziptest::ReadAll(*in) : "<null>";
  }

  // unzip -t reads the entries through and checks their CRCs. Exit status 0 means it found no
  // error; otherwise its output becomes the failure message.
  static void ExpectSound(const fs::path& file) {
    std::string log;
    EXPECT_EQ(testsupport::RunCommand("unzip -t " + Quote(file), &log), 0) << log;
  }

  // A package of Entries() written by the UCF package library, with a data
  // descriptor after every entry, a "ZPIT" field on one and the properties
  // document.
  fs::path WriteWithPackageLibrary() {
    const fs::path file = dir() / "library.ucf";
    auto package = pkg::zip::ZipPackageFactory::GetInstance()->OpenPackage(file.string(), pkg::kPkgOpenWrite,
                                                                          nullptr, &options_, &parser_);
    package->SetMimeType("application/vnd.test.jobbag");
    package->BeginUpdate();
    for (const auto& [name, data] : Entries()) {
      auto entry = package->GetFile(name, false);
      // The value is the two stored bytes in hex, low byte first: 9A5B is the word 0x5B9A, that is
      // year 45 after 1980, month 12, day 26.
      entry->SetProperty(pkg::PkgPropDosDate, "9A5B");  // 2025-12-26
      // Likewise AF6D is 0x6DAF: hour 13, minute 45 and 15 steps of two seconds.
      entry->SetProperty(pkg::PkgPropDosTime, "AF6D");  // 13:45:30
      // Type and creator as the hex of their eight characters: 54 45 58 54 is TEXT, 74 74 78 74 is
      // ttxt.
      if (name == "assets/a.txt") entry->SetProperty(pkg::PkgPropTypeCreator, "5445585474747874");
      entry->SetProperty(pkg::PkgPropDateTime, "2025-12-26T13:45:30Z");
      auto stream = entry->OpenStream(pkg::kPkgModeOut, false);
      stream->write(data.data(), static_cast<std::streamsize>(data.size()));
      // The entry is finished before the next one is begun and before the update is committed.
      stream->Close();
    }
    package->CommitUpdate();
    package->Close();
    return file;
  }

 private:
  // The package is given the addresses of these two, so they belong to the fixture and outlive the
  // package made in WriteWithPackageLibrary.
  NoDocumentParser parser_;
  AlwaysDescriptors options_;
};

TEST_F(UcfPackageInteropTest, ArchiveOfTheJobBagEngineOpensThroughTheUcfReader) {
  const fs::path file = dir() / "rarer.zip";
  {
    // The writer lives in this block so that it has finished and let go of the file before the UCF
    // reader opens it.
    SmartPtr<zeblib::IZipFileWriter> writer = zeblib::CreateZipFileWriter();
    ASSERT_EQ(writer->Start(zeblib::CreateOutputStreamForFile(
                                vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString(file.string()))),
                            "application/vnd.test.jobbag"),
              zeblib::kResultOk);
    // The date word comes first, then the time word: the same two values that
    // WriteWithPackageLibrary gives as hex text.
    const zeblib::DosDateTime stamp{0x5B9A, 0x6DAF};
    // The job-bag engine's long ZipIt form: type, creator and two more words.
    const std::string zpit = std::string("\x05\x27\x14\x00ZPIT", 8) + "TEXTttxt" + std::string(8, '\0');
    for (const auto& [name, data] : Entries()) {
      const bool typed = name == "assets/a.txt";
      // The extra field is 24 bytes: id 0x2705 and length 20, both low byte first, then ZPIT,
      // TEXT, ttxt and eight zero bytes (4 + 8 + 8 = 20). The size passed counts the four header
      // bytes too. b.bin passes false where the others pass true, so entries made both ways are
      // read back.
      SmartPtr<zeblib::OutputStream> out =
          writer->AddSubStream(name, name != "assets/b.bin", &stamp, 0,
                               typed ? reinterpret_cast<const uint8_t*>(zpit.data()) : nullptr,
                               typed ? static_cast<uint16_t>(zpit.size()) : 0, nullptr, 0);
      ASSERT_TRUE(out);
      ASSERT_EQ(out->Write(data.data(), static_cast<uint32_t>(data.size())), data.size());
    }
    ASSERT_EQ(writer->Finish(), zeblib::kResultOk);
  }

  std::unique_ptr<zeblib::PackageReader> reader(zeblib::CreateUcfPackageReader());
  ASSERT_EQ(reader->Open(FileURI(file)), zeblib::kResultOk);
  // The expected set is filled from Entries() alone, so the comparison at the end also shows that
  // the mimetype entry is not handed on as a file.
  testsupport::CollectingEnumerator names;
  reader->Enumerate(names);
  std::set<std::string> expected;
  for (const auto& [name, data] : Entries()) {
    expected.insert(name);
    SmartPtr<zeblib::InputStream> in = reader->OpenInputStream(EntryPath(name));
    ASSERT_TRUE(in) << name;
    EXPECT_EQ(ziptest::ReadAll(*in), data) << name;
    zeblib::EntryInfo info;
    ASSERT_EQ(reader->GetEntryInfo(EntryPath(name), &info), zeblib::kResultOk) << name;
    // 30 is an even number of seconds, so the two-second steps of DOS time lose nothing here.
    EXPECT_EQ(info.time, testsupport::FileTimeOf(1766756730)) << name;  // 2025-12-26 13:45:30 UTC
    // The reader has to find type and creator in the longer field too, and to report 0 for entries
    // that carry no such field.
    EXPECT_EQ(info.type, name == "assets/a.txt" ? FourCC("TEXT") : 0u) << name;
    EXPECT_EQ(info.creator, name == "assets/a.txt" ? FourCC("ttxt") : 0u) << name;
  }
  EXPECT_EQ(names.paths, expected);
}

TEST_F(UcfPackageInteropTest, PackageOfTheUcfLibraryOpensAndUpdatesThroughTheJobBagEngine) {
  const fs::path file = WriteWithPackageLibrary();
  ExpectSound(file);
  // Flag value 8 says that CRC and sizes follow the data. The mimetype entry is exempt from that
  // check. testzip returns None when the CRCs of all entries are right.
  const std::string py = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
infos = {i.filename: i for i in z.infolist()}
assert 'META-INF/pkgproperties.xml' in infos, list(infos)
assert all(i.flag_bits & 8 for n, i in infos.items() if n != 'mimetype'), [(n, i.flag_bits) for n, i in infos.items()]
assert b'ZPIT' in infos['assets/a.txt'].extra
)";
  std::string log;
  ASSERT_EQ(ziptest::RunPython(dir(), py, Quote(file), &log), 0) << log;

  SmartPtr<zeblib::IZipFileReader> rarer = OpenRarer(file);
  EXPECT_EQ(rarer->GetMimeType(), "application/vnd.test.jobbag");
  for (const auto& [name, data] : Entries()) {
    EXPECT_EQ(RarerEntry(*rarer, name), data) << name;
    zeblib::ZipEntryInfo info;
    ASSERT_TRUE(rarer->GetEntryInfo(name, info)) << name;
    EXPECT_EQ(info.date, 0x5B9A) << name;
    EXPECT_EQ(info.time, 0x6DAF) << name;
  }

  // A clone update by the job-bag engine keeps every other entry as it was.
  const fs::path updated = dir() / "updated.ucf";
  {
    // The clone writer comes from the open reader, which stays alive until the new file is
    // finished.
    SmartPtr<zeblib::IZipFileWriter> clone = rarer->CreateCloneWriter();
    ASSERT_TRUE(clone);
    ASSERT_EQ(clone->Start(zeblib::CreateOutputStreamForFile(
                               vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString(updated.string()))),
                           ""),
              zeblib::kResultOk);
    SmartPtr<zeblib::OutputStream> out = clone->AddSubStream("assets/new.txt", true, nullptr, 0, nullptr, 0, nullptr, 0);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->Write("new", 3), 3u);
    // Releasing the stream ends the new entry, before the removal and Finish.
    out.Reset();
    ASSERT_EQ(clone->RemoveEntry("assets/b.bin"), zeblib::kResultOk);
    ASSERT_EQ(clone->Finish(), zeblib::kResultOk);
  }
  ExpectSound(updated);
  // For the kept entries content, time, extra field and CRC must be equal in both files. Comparing
  // the raw extra bytes shows that the ZPIT field is carried over as it stands.
  const std::string compare = R"(
import sys, zipfile
a, b = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])
assert b.testzip() is None
assert b.infolist()[0].filename == 'mimetype' and b.infolist()[0].compress_type == 0
assert a.read('mimetype') == b.read('mimetype')
for i in a.infolist():
    if i.filename == 'mimetype':
        continue  # written anew by the clone writer, with its own time
    if i.filename == 'assets/b.bin':
        assert i.filename not in b.namelist()
        continue
    j = b.getinfo(i.filename)
    assert a.read(i) == b.read(j), i.filename
    assert (i.date_time, i.extra, i.CRC) == (j.date_time, j.extra, j.CRC), i.filename
assert b.read('assets/new.txt') == b'new'
)";
  ASSERT_EQ(ziptest::RunPython(dir(), compare, Quote(file) + " " + Quote(updated), &log), 0) << log;

  // The updated file then goes back through the UCF reader: the type is still found, and an entry
  // the update did not touch still reads.
  std::unique_ptr<zeblib::PackageReader> reader(zeblib::CreateUcfPackageReader());
  ASSERT_EQ(reader->Open(FileURI(updated)), zeblib::kResultOk);
  zeblib::EntryInfo info;
  ASSERT_EQ(reader->GetEntryInfo(EntryPath("assets/a.txt"), &info), zeblib::kResultOk);
  EXPECT_EQ(info.type, FourCC("TEXT"));
  SmartPtr<zeblib::InputStream> in = reader->OpenInputStream(EntryPath("sub/deep/c.txt"));
  ASSERT_TRUE(in);
  EXPECT_EQ(ziptest::ReadAll(*in), "the quick brown fox");
}

}  // namespace
