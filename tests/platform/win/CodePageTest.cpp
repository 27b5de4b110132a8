#include "platform/win/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePageTest, WideToNarrowIsStrict) {
  struct Case {
    std::u16string wide;
    bool ok;
    std::string narrow;
  };
  const Case cases[] = {
      {u"", true, ""},
      {u"plain", true, "plain"},
      {u"Gr\u00fc\u00dfe \u20ac", true, "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac"},
      {u"\U0001F600", true, "\xf0\x9f\x98\x80"},
      {std::u16string(1, char16_t(0xD83D)), false, ""},
      {std::u16string{char16_t(0xDE00), u'a'}, false, ""},
      {std::u16string{u'a', char16_t(0xD83D), u'b'}, false, ""},
  };
  for (const Case& c : cases) {
    std::string narrow = "junk";
    EXPECT_EQ(win::WideToNarrow(c.wide, &narrow), c.ok);
    if (c.ok) {
      EXPECT_EQ(narrow, c.narrow);
    }
  }
}

}  // namespace
