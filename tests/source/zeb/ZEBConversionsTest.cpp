#include "source/components/zeb/ZEBConversions.h"

#include <gtest/gtest.h>

#include "platform/host/HostIDs.h"
#include "platform/host/URIUtils.h"
#include "tests/source/HostTest.h"

namespace {

using ZEBConversionsTest = testsupport::HostTest;

TEST_F(ZEBConversionsTest, StringsCopyTheirUnitsBothWays) {
  const std::u16string texts[] = {u"", u"plain", u"Gr\u00FC\u00DFe \u65E5\u672C", u"\U0001F600",
                                  std::u16string(u"nul\0inside", 10)};
  for (const std::u16string& text : texts) {
    EXPECT_EQ(zeb::ToTq(WideString(text)).Units(), text);
    EXPECT_EQ(zeb::ToWide(vendra::tqs::TqString(text)).Units(), text);
  }
}

TEST_F(ZEBConversionsTest, FilesAndURIsGoThroughTheHostUtility) {
  const FVFile file = FVFile::FromUTF8("/tmp/a b/c#d.fvjb");
  URI uri;
  ASSERT_TRUE(zeb::FileToURI(file, uri));
  EXPECT_EQ(uri.GetURI(), "file:/tmp/a%20b/c%23d.fvjb");
  FVFile back;
  ASSERT_TRUE(zeb::URIToFile(uri, back));
  EXPECT_EQ(back, file);

  back = FVFile::FromUTF8("/kept");
  EXPECT_FALSE(zeb::URIToFile(URI("file:/a%"), back));
  EXPECT_EQ(back, FVFile::FromUTF8("/kept"));

  host::EndSession();
  EXPECT_FALSE(zeb::FileToURI(file, uri)) << "no utility without a session";
  ASSERT_TRUE(host::StartSession());
}

// The host and the library must write one text for one file: the plug-in
// compares URIs as text, and a second form would open a job bag twice.
TEST_F(ZEBConversionsTest, HostAndLibraryWriteOneTextForOneFile) {
  const char* const paths[] = {
      "/tmp/plain.fvjb",
      "/tmp/with blanks/a b.fvjb",
      "/tmp/hash#1/100%.txt",
      ("/tmp/Gr\xC3\xBC\xC3\x9F" "e/\xE6\x97\xA5\xE6\x9C\xAC.txt"),  // one path, split so that \x9F does not take the "e"
      "/tmp/\xF0\x9F\x98\x80.txt",
      "/a/b/c/d/e/f/g/h/i/j/deep-name_~x.y",
      "/tmp/a:b?c&d=e+f\\g",
      "/tmp/x/../y/./z",
  };
  host::QPtr<IURIUtils> utils(static_cast<IURIUtils*>(UtilsBoss::QueryUtils(IID_IURIUTILS)));
  for (const char* path : paths) {
    const FVFile file = FVFile::FromUTF8(path);
    URI host;
    ASSERT_TRUE(utils->FileToURI(file, host)) << path;
    zeblib::URI library;
    ASSERT_TRUE(zeblib::URI::FromFile(file, library)) << path;
    EXPECT_EQ(host.GetURI(), library.ToString()) << path;

    zeblib::URI converted;
    ASSERT_TRUE(zeb::ToLib(host, converted)) << path;
    EXPECT_EQ(converted, library) << path;
    EXPECT_EQ(zeb::ToHost(library), host) << path;
    vendra::tqs::TqFile back;
    ASSERT_TRUE(converted.ToFile(back)) << path;
    FVFile hostBack;
    ASSERT_TRUE(utils->URIToFile(host, hostBack)) << path;
    EXPECT_EQ(hostBack, FVFile(back)) << path;
  }
}

TEST_F(ZEBConversionsTest, TextsTheLibraryCannotTakeAreNotConverted) {
  const char* const refused[] = {"file:/a%00b", "file:/x#line\nbreak"};
  for (const char* text : refused) {
    zeblib::URI out("file:/kept");
    EXPECT_FALSE(zeb::ToLib(URI(text), out)) << text;
    EXPECT_EQ(out, zeblib::URI("file:/kept")) << text;
  }
  zeblib::URI out;
  EXPECT_NO_THROW(zeb::ToLib(URI("file:/a%"), out));
}

}  // namespace
