// Entry metadata through IUCFStreamProperty: both stores, both directions.
#include "source/components/zeb/UCFStreamProperty.h"

#include <string>

#include <gtest/gtest.h>

#include "pkg/PkgPropertyId.h"
#include "platform/host/StreamUtil.h"
#include "source/components/zeb/UCFEntryProperties.h"
#include "tests/source/zeb/UCFTestSupport.h"
#include "tests/support/ScopedTimeZone.h"

namespace {

using Properties = IUCFStreamProperty::Properties;
constexpr uint32_t kTEXT = FourCC("TEXT");
constexpr uint32_t kCODE = FourCC("CODE");

uint64_t Utc(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s) {
  FVTime t;
  EXPECT_TRUE(t.SetTimeUTC(y, mo, d, h, mi, s));
  return t.GetFileTime();
}

class UCFStreamPropertyTest : public ucftest::UCFTest {
 protected:
  host::QPtr<IUCFStreamProperty> PropertiesOf(IQzStream* stream) {
    return host::QPtr<IUCFStreamProperty>(stream, IID_IUCFSTREAMPROPERTY);
  }
};

// Set, commit, reopen, get: the document holds the exact text, both zones.
TEST_F(UCFStreamPropertyTest, XmlKeptPropertiesRoundTripInEveryZone) {
  const Properties cases[] = {{0, 0, 0},
                              {kTEXT, 0, 0},
                              {0, kCODE, 0},
                              {kTEXT, kCODE, Utc(2010, 3, 7, 9, 5, 0)}};
  for (const char* zone : {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
    testsupport::ScopedTimeZone pinned(zone);
    int row = 0;
    for (const Properties& p : cases) {
      const std::string name = "p" + std::to_string(row++) + ".ucf";
      IUCFPackageUtils::PackageRef* ref = Create(name);
      {
        host::QPtr<IQzStream> out(service().CreateEntryStream(ref, u"e.txt", 8, nullptr));
        ASSERT_TRUE(out);
        EXPECT_EQ(PropertiesOf(out.get())->SetProperties(&p), 0u);
      }
      ASSERT_EQ(service().ClosePackage(ref), 0u);
      uint32_t error = 0;
      ref = service().OpenPackage(File(name), &error);
      ASSERT_NE(ref, nullptr) << error;
      host::QPtr<IQzStream> in(service().OpenEntryStream(ref, u"e.txt"));
      Properties back{1, 1, 1};
      EXPECT_EQ(PropertiesOf(in.get())->GetProperties(&back), 0u);
      EXPECT_EQ(back.type, p.type) << zone << " " << row;
      EXPECT_EQ(back.creator, p.creator) << zone << " " << row;
      EXPECT_EQ(back.time, p.time) << zone << " " << row;
      in.reset();
      EXPECT_EQ(service().ClosePackage(ref), 0u);
      if (p.time != 0) {
        std::string doc;
        ASSERT_EQ(testsupport::RunCommand("unzip -p " + (dir() / name).string() + " META-INF/pkgproperties.xml", &doc), 0);
        EXPECT_NE(doc.find(">2010-03-07T09:05:00Z<"), std::string::npos) << doc;
        EXPECT_NE(doc.find(">54455854<"), std::string::npos) << doc;
        EXPECT_NE(doc.find(">434F4445<"), std::string::npos) << doc;
      }
    }
  }
}

// Keys 0 to 2 as the service wrote them when it made the entry, read on the
// open write stream. Where the service wrote no time, the library stamps
// the entry with the time it was made.
TEST_F(UCFStreamPropertyTest, ZipLevelPropertiesComeBackAsTheServiceWroteThem) {
  testsupport::ScopedTimeZone pinned("EST5EDT,M3.2.0,M11.1.0");
  FVTime odd;
  ASSERT_TRUE(odd.SetTime(2010, 3, 7, 9, 5, 7));
  FVTime even;
  ASSERT_TRUE(even.SetTime(2010, 3, 7, 9, 5, 6));
  FVTime early;
  ASSERT_TRUE(early.SetTime(1979, 12, 31, 23, 0, 0));
  FVTime late;
  ASSERT_TRUE(late.SetTime(2108, 1, 1, 0, 0, 0));
  constexpr uint64_t kNow = 1;
  struct Case {
    Properties given;
    Properties expected;
  };
  const Case cases[] = {
      {{kTEXT, kCODE, odd.GetFileTime()}, {kTEXT, kCODE, even.GetFileTime()}},
      {{kTEXT, 0, even.GetFileTime()}, {0, 0, even.GetFileTime()}},
      {{0, kCODE, 0}, {0, 0, kNow}},
      {{kTEXT, kCODE, early.GetFileTime()}, {kTEXT, kCODE, kNow}},
      {{kTEXT, kCODE, late.GetFileTime()}, {kTEXT, kCODE, kNow}},
  };
  IUCFPackageUtils::PackageRef* ref = Create("zip.ucf");
  int row = 0;
  for (const Case& c : cases) {
    host::QPtr<IQzStream> out(
        service().CreateEntryStream(ref, WideString::FromUTF8("e" + std::to_string(row++)), 8, &c.given));
    ASSERT_TRUE(out);
    Properties back{9, 9, 9};
    EXPECT_EQ(PropertiesOf(out.get())->GetEntryProperties(&back), 0u);
    EXPECT_EQ(back.type, c.expected.type) << row;
    EXPECT_EQ(back.creator, c.expected.creator) << row;
    if (c.expected.time == kNow) {
      uint64_t now = 0;
      ASSERT_TRUE(File("zip.ucf").GetTqFile().GetAttribute(vendra::tqs::TqTimeAttribute::kModified, now));
      const uint64_t tenMinutes = 600ull * 10000000;
      EXPECT_LT(back.time > now ? back.time - now : now - back.time, tenMinutes) << row;
    } else {
      EXPECT_EQ(back.time, c.expected.time) << row;
    }
  }
  EXPECT_EQ(service().ClosePackage(ref), 0u);
}

// Texts in the stores that the library's forms do not allow give nothing
// and raise nothing.
TEST_F(UCFStreamPropertyTest, MalformedTextsGiveNothing) {
  struct Case {
    const char* typeCreator;
    const char* dateTime;
    Properties expected;
  };
  const Case cases[] = {
      {"544558544344", "abc", {0, 0, 0}},
      {"54455854434F44454", "", {0, 0, 0}},
      {"5445585443zz4445", "2010/3/7 9:5:0", {0, 0, Utc(2010, 3, 7, 9, 5, 0)}},
      {"54455854434F4445", "2010-02-30T00:00:00Z", {kTEXT, kCODE, 0}},
      {"", "2010-03-07", {0, 0, Utc(2010, 3, 7, 0, 0, 0)}},
  };
  for (const Case& c : cases) {
    const std::string path = (dir() / "m.ucf").string();
    auto package = pkg::zip::ZipPackageFactory::GetInstance()->CreatePackage(path, "x/y", true);
    auto entry = package->GetFile("e", false);
    entry->SetProperty(pkg::PkgPropTypeCreator, c.typeCreator);
    Properties zip;
    zeb::ReadZipEntryProperties(*entry, zip);
    EXPECT_EQ(zip.type, c.expected.type) << c.typeCreator;
    EXPECT_EQ(zip.creator, c.expected.creator) << c.typeCreator;
    EXPECT_EQ(zeb::UCFDateTimeFromText(c.dateTime), c.expected.time) << c.dateTime;
    package->AbortUpdate();
  }
}

TEST_F(UCFStreamPropertyTest, ObjectsWithoutAnEntryAnswerOne) {
  host::QPtr<IQzStream> bare(static_cast<IQzStream*>(CreateObject(kUCFWriteStreamBoss, IID_IQZSTREAM)));
  Properties p{1, 2, 3};
  EXPECT_EQ(PropertiesOf(bare.get())->GetProperties(&p), 1u);
  EXPECT_EQ(p.type, 0u) << "outputs are zeroed first";
  EXPECT_EQ(PropertiesOf(bare.get())->SetProperties(&p), 1u);
  EXPECT_EQ(PropertiesOf(bare.get())->GetEntryProperties(nullptr), 1u);
  // Transfer bytes of another kind are not taken for a UCF entry's.
  host::QPtr<IXferBytesHolder> holder(bare.get(), IID_IXFERBYTESHOLDER);
  holder->SetXferBytes(new host::MemoryXferBytes("x"), kTrue);
  EXPECT_EQ(PropertiesOf(bare.get())->GetEntryProperties(&p), 1u);
}

}  // namespace
