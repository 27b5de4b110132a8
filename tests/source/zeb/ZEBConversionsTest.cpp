#include "source/components/zeb/ZEBConversions.h"

#include <gtest/gtest.h>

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

}  // namespace
