#include "platform/tqs/TqPath.h"

#include <gtest/gtest.h>

#include "platform/tqs/CorePathUtils.h"

namespace vendra::tqs {
namespace {

std::string Text(const TqPath& p, TqPathType type = kTqPathPlatform) {
  return ToUTF8(p.GetPath(type));
}

TEST(TqPathTest, ParsesAndPrintsBothForms) {
  struct Case {
    const char* text;
    bool relative;
    size_t size;
    const char* printed;
  } cases[] = {
      {"", true, 0, ""},
      {"/", false, 0, "/"},
      {"a", true, 1, "a"},
      {"a/b.txt", true, 2, "a/b.txt"},
      {"/home/u/a.txt", false, 3, "/home/u/a.txt"},
      {"a/b/", true, 2, "a/b"},
      {"//srv//x", false, 2, "/srv/x"},
      {"./a/../b", true, 4, "./a/../b"},  // kept for validity checks
      {"..", true, 1, ".."},
      {"a\\b", true, 1, "a\\b"},  // a backslash is part of the name
  };
  for (const Case& c : cases) {
    for (TqPathType type : {kTqPathPlatform, kTqPathSlash}) {
      TqPath p(TqString(c.text), type);
      EXPECT_EQ(p.IsRelative(), c.relative) << c.text;
      EXPECT_EQ(p.Size(), c.size) << c.text;
      EXPECT_EQ(Text(p, type), c.printed) << c.text;
      EXPECT_EQ(TqPath(p.GetPath(type), type), p) << c.text;
    }
  }
  EXPECT_TRUE(TqPath().IsEmpty());
  EXPECT_FALSE(TqPath(TqString("/")).IsEmpty());
}

TEST(TqPathTest, JoinNeverClimbsAboveTheLeftSide) {
  struct Case {
    const char* left;
    const char* right;
    const char* joined;
  } cases[] = {
      {"/bag", "assets/a.png", "/bag/assets/a.png"},
      {"/bag", "/etc/passwd", "/bag/etc/passwd"},
      {"/bag", "../etc/x", "/bag/etc/x"},
      {"/bag", "a/../../x", "/bag/x"},
      {"/bag", "a/./b/../c", "/bag/a/c"},
      {"/bag/..", "x", "/bag/../x"},  // the left side is taken as it is
      {"", "/abs", "abs"},
      {"rel", "..", "rel"},
  };
  for (const Case& c : cases) {
    TqPath left{TqString(c.left)};
    TqPath right{TqString(c.right)};
    EXPECT_EQ(Text(left + right), c.joined) << c.left << " + " << c.right;
    TqPath appended = left;
    appended += right;
    EXPECT_EQ(appended, left + right);
  }
  TqPath p{TqString("/bag")};
  p.Append(TqPathComponent(TqString("..")));
  EXPECT_EQ(Text(p), "/bag");
}

TEST(TqPathTest, NormalizedResolvesDotsLexically) {
  struct Case {
    const char* text;
    const char* normalized;
  } cases[] = {
      {"/bag/../etc/x", "/etc/x"}, {"/../x", "/x"},     {"a/./b", "a/b"},
      {"../a/../..", "../.."},     {"a/..", ""},        {"/a/b/..", "/a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(TqPath(TqString(c.text)).Normalized()), c.normalized) << c.text;
  }
}

TEST(TqPathTest, ComponentSplitsAtTheLastDot) {
  struct Case {
    const char* name;
    const char* base;
    const char* extension;
  } cases[] = {
      {"photo.jpg", "photo", "jpg"}, {"README", "README", ""}, {".hidden", ".hidden", ""},
      {"a.b.c", "a.b", "c"},         {"photo.", "photo", ""},
  };
  for (const Case& c : cases) {
    TqPathComponent component{TqString(c.name)};
    EXPECT_EQ(ToUTF8(component.GetBase()), c.base) << c.name;
    EXPECT_EQ(ToUTF8(component.GetExtension()), c.extension) << c.name;
  }
}

TEST(TqPathTest, WalksAndEditsComponents) {
  TqPath p{TqString("/a/b/c")};
  std::string walked;
  for (const TqPathComponent& c : p) walked += ToUTF8(c.Get()) + ",";
  EXPECT_EQ(walked, "a,b,c,");
  EXPECT_EQ(Text(p.GetParent()), "/a/b");
  EXPECT_EQ(Text(TqPath(TqString("/a")).GetParent()), "/");
  EXPECT_TRUE(TqPath(TqString("a")).GetParent().IsEmpty());
  EXPECT_TRUE(TqPath(TqString("/")).GetParent().IsEmpty());
  EXPECT_EQ(Text(p.Subpath(0, 2)), "/a/b");
  EXPECT_EQ(Text(p.Subpath(1)), "b/c");
  EXPECT_TRUE(p.Subpath(5).IsEmpty());
  EXPECT_EQ(ToUTF8(p.GetComponent(9).Get()), "");

  p.InsertComponent(1, TqPathComponent(TqString("x")));
  p.DeleteComponent(3);
  EXPECT_EQ(Text(p), "/a/x/b");
  EXPECT_TRUE(p.IsValid());
  p.InsertComponent(0, TqPathComponent(TqString("bad/name")));
  EXPECT_FALSE(p.IsValid());
  p.SetRelative(true);
  EXPECT_TRUE(p.IsRelative());
}

TEST(TqPathTest, UTF8TextBecomesAPath) {
  TqPath p = CorePathUtils::UTF8ToTqPath("assets/caf\xC3\xA9.png", kTqPathSlash);
  ASSERT_EQ(p.Size(), 2u);
  EXPECT_EQ(p.GetComponent(1).Get().GetChar(3), u'\u00E9');
  EXPECT_EQ(ToUTF8(p.GetPath(kTqPathSlash)), "assets/caf\xC3\xA9.png");
}

}  // namespace
}  // namespace vendra::tqs
