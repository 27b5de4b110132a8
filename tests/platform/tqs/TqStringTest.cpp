#include "platform/tqs/TqString.h"

#include <map>
#include <vector>

#include <gtest/gtest.h>

namespace vendra::tqs {
namespace {

TEST(TqStringTest, UTF8RoundTripsEveryPlane) {
  const std::string samples[] = {"", "plain", "caf\xC3\xA9", "\xE2\x82\xAC 5",
                                 "\xF0\x9F\x98\x80 smile", "\xDF\xBF\xE0\xA0\x80"};
  for (const std::string& s : samples) {
    EXPECT_EQ(TqStringToUTF8(UTF8ToTqString(s)).str(), s) << s;
  }
  TqString smile = UTF8ToTqString("\xF0\x9F\x98\x80");
  ASSERT_EQ(smile.UTF16Count(), 2u);
  EXPECT_EQ(smile.GetChar(0), 0xD83D);
  EXPECT_EQ(smile.GetChar(1), 0xDE00);
  EXPECT_EQ(smile.CharCount(), 1u);
}

TEST(TqStringTest, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string utf8;
    std::u16string expected;
  } cases[] = {
      {"a\xFF" "b", u"a\uFFFDb"},           // invalid byte
      {"\xC3", u"\uFFFD"},                  // cut short at the end
      {"\xE9\xA9z", u"\uFFFDz"},            // cut short before an ASCII byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong lead refused outright
      {"\xE0\x80\xAF", u"\uFFFD"},          // overlong three-byte form
      {"\xED\xA0\x80", u"\uFFFD"},          // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},      // past U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UTF8ToTqString(c.utf8).Units(), c.expected) << c.utf8;
  }
  // Lone surrogates cannot be written as UTF-8.
  const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00};
  EXPECT_EQ(TqStringToUTF8(TqString(lone, 4)).str(), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}

TEST(TqStringTest, CodePointsComeOneAtATimeAndLoneSurrogatesStandForThemselves) {
  const std::u16string units = {u'a', 0xD83D, 0xDE00, 0xDC00, 0xD800, u'z', 0xD800};
  std::vector<char32_t> points;
  for (size_t i = 0; i < units.size();) points.push_back(NextCodePoint(units, i));
  EXPECT_EQ(points, (std::vector<char32_t>{U'a', 0x1F600, 0xDC00, 0xD800, U'z', 0xD800}));
  EXPECT_TRUE(IsSurrogate(points[2]));
  EXPECT_FALSE(IsSurrogate(points[1]));

  struct Case {
    char32_t c;
    std::string utf8;
  } cases[] = {{U'A', "A"}, {0xE9, "\xC3\xA9"}, {0x20AC, "\xE2\x82\xAC"}, {0xD800, "\xED\xA0\x80"},
               {0x1F600, "\xF0\x9F\x98\x80"}};
  for (const Case& c : cases) {
    char bytes[4];
    EXPECT_EQ(std::string(bytes, EncodeUTF8(c.c, bytes)), c.utf8) << static_cast<uint32_t>(c.c);
  }
}

TEST(TqStringTest, OrderIsByCodeUnitWithoutLocale) {
  std::map<TqString, int> m{{"b", 1}, {"a", 2}, {"B", 3}, {UTF8ToTqString("\xC3\xA9"), 4}};
  std::string order;
  for (const auto& [k, v] : m) order += TqStringToUTF8(k).str() + ",";
  EXPECT_EQ(order, "B,a,b,\xC3\xA9,");
  EXPECT_LT(TqString("a").Compare("b"), 0);
  EXPECT_EQ(TqString("a").Compare("a"), 0);
}

TEST(TqStringTest, EditingIsBoundedByTheString) {
  TqString s("hello world");
  EXPECT_EQ(s.IndexOf(u'o'), 4);
  EXPECT_EQ(s.IndexOf(u'o', 5), 7);
  EXPECT_EQ(s.IndexOf(TqString("world")), 6);
  EXPECT_EQ(s.IndexOf(u'z'), -1);
  EXPECT_EQ(s.Substring(6), TqString("world"));
  EXPECT_EQ(s.Substring(6, 100), TqString("world"));
  EXPECT_TRUE(s.Substring(50).IsEmpty());
  s.Remove(5);
  EXPECT_EQ(s, TqString("hello"));
  s.Remove(99, 1);
  s.SetChar(0, u'H');
  s.SetChar(99, u'!');
  EXPECT_EQ(s.Append("!").Append(u'?'), TqString("Hello!?"));
  EXPECT_EQ(s.GetChar(99), u'\0');
  EXPECT_EQ(s.GrabWString()[s.UTF16Count()], u'\0');
}

TEST(TqStringTest, ControlCharactersAreShownAsEscapesAndNothingElseChanges) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"new\nline\ttab", "new\\nline\\ttab"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\x1B[31m\x7F", "\\x1B[31m\\x7F"},
      {"caf\xC3\xA9 \xFF", "caf\xC3\xA9 \xFF"},  // non-ASCII and stray bytes pass as they are
      {"back\\slash", "back\\slash"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeControlCharacters(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace vendra::tqs
