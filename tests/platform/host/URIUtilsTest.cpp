/*
 * Checks the conversion between file paths and file URIs in both directions through the host's URI
 * utility. Paths must come out in one fixed spelling and convert back to the same file, while
 * reading accepts several other spellings. Input that cannot be converted is refused and leaves
 * the output object as it was.
 */
#include "platform/host/URIUtils.h"

#include <gtest/gtest.h>

#include "platform/host/HostIDs.h"
#include "platform/host/Session.h"
#include "tests/source/HostTest.h"

namespace {

class URIUtilsTest : public testsupport::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    utils_.reset(static_cast<IURIUtils*>(UtilsBoss::QueryUtils(IID_IURIUTILS)));
    ASSERT_TRUE(utils_);
  }
  void TearDown() override {
    // The utility is released while the session of the base fixture is still up, so this comes
    // before the base TearDown.
    utils_.reset();
    HostTest::TearDown();
  }
  host::QPtr<IURIUtils> utils_;
};

TEST_F(URIUtilsTest, FilesHaveOneURIText) {
  struct Case {
    const char* path;
    const char* text;
  };
  // Text outside ASCII is escaped byte by byte from its UTF-8 form, so "ü" becomes %C3%BC. The
  // colon and the backslash stay as they are. The literal is split before "e/" because the hex
  // escape \x9F would otherwise take in the "e".
  const Case cases[] = {
      {"/tmp/plain.txt", "file:/tmp/plain.txt"},
      {"/tmp/with blanks/a b.fvjb", "file:/tmp/with%20blanks/a%20b.fvjb"},
      {"/tmp/hash#1/100%.txt", "file:/tmp/hash%231/100%25.txt"},
      {"/tmp/Gr\xC3\xBC\xC3\x9F" "e/\xE6\x97\xA5\xE6\x9C\xAC.txt",
       "file:/tmp/Gr%C3%BC%C3%9Fe/%E6%97%A5%E6%9C%AC.txt"},
      {"/tmp/\xF0\x9F\x98\x80.txt", "file:/tmp/%F0%9F%98%80.txt"},
      {"/a/b/c/d/e/f/g/h/i/j/deep-name_~x.y", "file:/a/b/c/d/e/f/g/h/i/j/deep-name_~x.y"},
      {"/tmp/a:b?c&d=e+f\\g", "file:/tmp/a:b%3Fc%26d%3De%2Bf\\g"},
  };
  for (const Case& c : cases) {
    const FVFile file = FVFile::FromUTF8(c.path);
    URI uri;
    ASSERT_TRUE(utils_->FileToURI(file, uri)) << c.path;
    EXPECT_EQ(uri.GetURI(), c.text) << c.path;
    FVFile back;
    ASSERT_TRUE(utils_->URIToFile(uri, back)) << c.text;
    EXPECT_EQ(back, file) << c.text;
  }
  URI dotted;
  // Dot segments are resolved on the way, so this path is kept out of the round trips above.
  ASSERT_TRUE(utils_->FileToURI(FVFile::FromUTF8("/tmp/x/../y/./z"), dotted));
  EXPECT_EQ(dotted.GetURI(), "file:/tmp/y/z");
}

TEST_F(URIUtilsTest, URIToFileTakesOtherFileFormsAndRefusesTheRest) {
  struct Case {
    const char* text;
    const char* path;  // null: refused
  };
  // An empty host and localhost in any case mean this machine; other hosts are refused. A query
  // and a fragment are dropped. The scheme must be in lower case, and each percent sign needs two
  // hex digits.
  const Case cases[] = {
      {"file:///tmp/a%20b", "/tmp/a b"},
      {"file://localhost/tmp/x", "/tmp/x"},
      {"file://LocalHost/tmp/x", "/tmp/x"},
      {"file://server/share/x", nullptr},
      {"file:/tmp/x?query#fragment", "/tmp/x"},
      {"http://host/x", nullptr},
      {"FILE:/tmp/x", nullptr},
      {"file:/a%", nullptr},
      {"file:/a%4", nullptr},
      {"file:/a%G1", nullptr},
      {"file:/a%00b", nullptr},  // the system would open "/a"
      {"file:", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    FVFile file = FVFile::FromUTF8("/unchanged");
    const bool16 converted = utils_->URIToFile(URI(c.text), file);
    if (c.path) {
      EXPECT_TRUE(converted) << c.text;
      EXPECT_EQ(file.GetPathUTF8(), c.path) << c.text;
    } else {
      EXPECT_FALSE(converted) << c.text;
      EXPECT_EQ(file.GetPathUTF8(), "/unchanged") << c.text;
    }
  }
  URI uri("file:/unchanged");
  EXPECT_FALSE(utils_->FileToURI(FVFile(), uri));
  EXPECT_EQ(uri.GetURI(), "file:/unchanged");
}

}  // namespace
