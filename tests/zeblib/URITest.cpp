/*
 * Checks how a URI is split into parts, printed, compared, validated and turned into files and
 * streams. The main table parses a text, compares its parts, prints it and parses the result
 * again, so reading and writing are held to the same rules. The tests tell an absent part from an
 * empty one, though equality treats an absent query or scheme as an empty one. The file tests run
 * in a temporary folder and go from a file to a URI and back.
 */
#include "zeblib/URI.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "zeblib/StreamFactories.h"

namespace zeblib {

using vendra::tqs::TqFile;
using vendra::tqs::TqPath;
using vendra::tqs::TqPathComponent;
using vendra::tqs::TqString;

namespace {

using vendra::tqs::ToUTF8;
using vendra::tqs::UTF8ToTqString;

// A part's UTF-8 text, or "<absent>".
std::string Part(const URI& uri, uint32_t index) {
  const TqString* part = uri.GetComponent(index);
  return part ? ToUTF8(*part) : "<absent>";
}

constexpr const char* kAbsent = "<absent>";

TEST(URITest, ParsesAndPrintsParts) {
  struct Case {
    std::string text;
    // In the order scheme, authority, path, query, fragment. A refused text, such as one with a
    // line break in the fragment or a decoded NUL, leaves even the path absent, while an empty
    // text has an empty path.
    const char* parts[kURIComponentCount];
    // Escapes depend on the part: "=" in a query becomes %3D, and a backslash stays in a path but
    // becomes %5C in a query or fragment. Without an authority, a path starting with "//" gets its
    // second slash escaped, and without a scheme the colons of the first segment are escaped too.
    std::string printed;
  } cases[] = {
      {"", {kAbsent, kAbsent, "", kAbsent, kAbsent}, "/"},
      {"x://h", {"x", "h", "", kAbsent, kAbsent}, "x://h/"},
      {"x://a%20b/p?%2fy#f", {"x", "a b", "/p", "/y", "f"}, "x://a%20b/p?/y#f"},
      {"x:/p?a=b", {"x", kAbsent, "/p", "a=b", kAbsent}, "x:/p?a%3Db"},
      {"x:/p?#", {"x", kAbsent, "/p", "", ""}, "x:/p?#"},
      {"x://", {"x", "", "", kAbsent, kAbsent}, "x:///"},
      {"h:80", {"h", kAbsent, "80", kAbsent, kAbsent}, "h:80"},
      {"//h:80/x", {kAbsent, "h:80", "/x", kAbsent, kAbsent}, "//h%3A80/x"},
      {"file:C:/Dir/A.txt", {"file", kAbsent, "C:/Dir/A.txt", kAbsent, kAbsent}, "file:C:/Dir/A.txt"},
      {"file:///C:/x", {"file", "", "/C:/x", kAbsent, kAbsent}, "file:///C:/x"},
      {"a/b:c", {kAbsent, kAbsent, "a/b:c", kAbsent, kAbsent}, "a/b:c"},
      {":x", {kAbsent, kAbsent, ":x", kAbsent, kAbsent}, ":x"},
      {"x:/a b\\c%5C", {"x", kAbsent, "/a b\\c\\", kAbsent, kAbsent}, "x:/a%20b\\c\\"},
      {"x:/p?q\\#f\\", {"x", kAbsent, "/p", "q\\", "f\\"}, "x:/p?q%5C#f%5C"},
      {"x:/p#a\nb", {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent}, "/"},  // LF in the fragment
      {"x:/p#a\rb", {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent}, "/"},
      {"x:/a\nb?c\n", {"x", kAbsent, "/a\nb", "c\n", kAbsent}, "x:/a%0Ab?c%0A"},
      {"x:/a%00b", {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent}, "/"},  // a decoded NUL
      {"file:", {"file", kAbsent, "", kAbsent, kAbsent}, "file:"},       // never the root
      {"file://", {"file", "", "", kAbsent, kAbsent}, "file://"},
      // Paths that, written as they stand, would read back as an authority
      // or a scheme.
      {"%2F/host/a", {kAbsent, kAbsent, "//host/a", kAbsent, kAbsent}, "/%2Fhost/a"},
      {"x:%2F/host/a", {"x", kAbsent, "//host/a", kAbsent, kAbsent}, "x:/%2Fhost/a"},
      {"file:%2F/host/a", {"file", kAbsent, "//host/a", kAbsent, kAbsent}, "file:/%2Fhost/a"},
      {"a%3Ab%3Ac/d:e", {kAbsent, kAbsent, "a:b:c/d:e", kAbsent, kAbsent}, "a%3Ab%3Ac/d:e"},
      {"x:a:b", {"x", kAbsent, "a:b", kAbsent, kAbsent}, "x:a:b"},
  };
  for (const Case& c : cases) {
    URI uri(c.text);
    for (uint32_t i = 0; i < kURIComponentCount; ++i) {
      EXPECT_EQ(Part(uri, i), c.parts[i]) << c.text << " part " << i;
    }
    EXPECT_EQ(uri.ToString(), c.printed) << c.text;
    TqString asText;
    EXPECT_EQ(ToUTF8(uri.ToString(asText)), c.printed);
    // The text reads back as the same URI, but where an empty path is
    // written as "/".
    URI again(c.printed);
    EXPECT_EQ(again.ToString(), c.printed) << c.text;
    if (uri.GetComponent(kURIPath) != nullptr && !uri.GetComponent(kURIPath)->IsEmpty()) {
      EXPECT_EQ(again, uri) << c.text;
    }
  }
  // An empty scheme equals an absent one; written as a leading ":" it would
  // read back as part of the path.
  URI empty;
  empty.SetComponent(kURIScheme, TqString(""));
  empty.SetComponent(kURIPath, TqString("a:b"));
  // The colon is escaped as if no scheme were set, so the round trip below keeps it in the path.
  EXPECT_EQ(empty.ToString(), "a%3Ab");
  EXPECT_EQ(URI(empty.ToString()), empty);
}

TEST(URITest, AssignRefusesNonAsciiAndCopiesAreDeep) {
  URI ascii(TqString("x://h/p"));
  EXPECT_EQ(ascii.ToString(), "x://h/p");
  URI wide(UTF8ToTqString("x://h/caf\xC3\xA9"));
  EXPECT_EQ(Part(wide, kURIScheme), kAbsent);
  // Non-ASCII text given as a TqString leaves an empty path rather than an absent one, unlike the
  // refused texts in the table above.
  EXPECT_EQ(Part(wide, kURIPath), "");

  URI copy(ascii);
  copy.SetComponent(kURIPath, TqString("/q"));
  EXPECT_EQ(ascii.ToString(), "x://h/p");
  copy = ascii;
  EXPECT_EQ(copy.ToString(), "x://h/p");
  const URI& same = copy;  // a reference, or the compiler takes the self-assignment for a slip
  copy = same;             // self-assignment keeps the parts
  EXPECT_EQ(copy.ToString(), "x://h/p");
  // 7 lies past the five parts and must be ignored, not written outside them.
  copy.SetComponent(7, TqString("ignored"));
  copy.Clear();
  EXPECT_FALSE(copy.HasComponent(kURIPath));
}

TEST(URITest, DecodesEscapesAndUTF8WithoutReadingPastTheEnd) {
  struct Case {
    std::string encoded;
    // "%DF%BF" and "%E0%A0%80" sit on either side of the step from two to three bytes, 0x7FF and
    // 0x800. In "%E9ab" the low six bits of each letter are taken: 0x9000 + 0x840 + 0x22 = 0x9862.
    std::u16string decoded;
    // False when the result holds a NUL, yet the decoded text is still handed out. Malformed
    // escapes and cut-short sequences do not count as failure.
    bool ok;
  } cases[] = {
      {"%41%42", u"AB", true},
      {"%e9", u"", true},  // a three-byte lead with nothing after it
      {"%C3%A9", u"\u00E9", true},
      {"%DF%BF", u"\u07FF", true},
      {"%E0%A0%80", u"\u0800", true},
      {"%F0%9F%98%80", u"\U0001F600", true},
      {"%G1", u"\u0001", true},  // a non-hex character counts as 0
      {"abc%", u"abc%", true},   // incomplete escapes stay literal text
      {"abc%4", u"abc%4", true},
      {"50%", u"50%", true},
      {"%E9%A9", u"", true},  // a sequence cut short is dropped
      {"%F0%9F", u"", true},
      {"%F0%9F%98", u"", true},
      {"%C3", u"", true},
      {"%E9ab", u"\u9862", true},     // continuation units are not checked
      {"%E9a", u"a", true},           // what follows a cut-short lead is read on
      {"%F8%41", u"A", true},         // 0xF8 and up are dropped
      {"%00", std::u16string(1, u'\0'), false},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3), false},
  };
  for (const Case& c : cases) {
    TqString out("junk");
    EXPECT_EQ(PercentDecode(c.encoded, out), c.ok) << c.encoded;
    EXPECT_EQ(out.Units(), c.decoded) << c.encoded;
  }
}

TEST(URITest, EncodesUTF16AsEscapedUTF8) {
  struct Case {
    std::u16string text;
    // Characters kept unescaped beside letters, digits and "-._~"; null adds none, so "/" becomes
    // %2F.
    const char* extra;
    // A surrogate pair is joined to one code point of four bytes, while a lone surrogate is
    // written as three bytes by itself.
    std::string encoded;
  } cases[] = {
      {u"\u00E9", "/", "%C3%A9"},
      {u"\u07FF", "/", "%DF%BF"},
      {u"\u0800", "/", "%E0%A0%80"},
      {u"\U0001F600", "/", "%F0%9F%98%80"},
      {std::u16string(1, char16_t(0xD800)) + u"x", "/", "%ED%A0%80x"},  // lone surrogate
      {u" ", nullptr, "%20"},
      {std::u16string(1, u'\0'), nullptr, "%00"},
      {u"a-._~Z9", nullptr, "a-._~Z9"},
      {u"a/b", nullptr, "a%2Fb"},
      {u"a/b?", "/?", "a/b?"},
      {u"\n", nullptr, "%0A"},
  };
  for (const Case& c : cases) {
    std::string out = "junk";
    PercentEncodeUTF8(TqString(c.text), c.extra, out);
    EXPECT_EQ(out, c.encoded);
  }
  std::string out;
  PercentEncode(TqString("a b/c"), out);
  EXPECT_EQ(out, "a%20b%2Fc");
  out.clear();
  PercentEncodeByte(0xFF, "\xFF", out);  // an extra byte is kept even above ASCII
  EXPECT_EQ(out, "\xFF");
}

TEST(URITest, EqualityIgnoresCaseOnlyForFilePaths) {
  struct Case {
    const char* a;
    const char* b;
    // The scheme keeps its case even for files, so "FILE:" and "file:" differ. For file URIs the
    // authority is compared without case as well as the path.
    bool equal;
  } cases[] = {
      {"file:C:/Dir/A.txt", "file:c:/dir/a.txt", true},
      {"file://SRV/x", "file://srv/X", true},
      {"x:/A", "x:/a", false},
      {"FILE:C:/a", "file:C:/a", false},
      {"file:/a?Q", "file:/a?q", false},  // the query keeps its case
      {"x:/a", "x:/a?", true},            // an absent query equals an empty one
      {"x:/a#", "x:/a", true},
      {"x:/a?q", "x:/a", false},
      {"x://h/a", "x:/a", false},
      {"x:/a", "x:/a", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(URI(std::string(c.a)) == URI(std::string(c.b)), c.equal) << c.a << " vs " << c.b;
    // Swapped operands check that the comparison is symmetric and that != is the opposite of ==.
    EXPECT_EQ(URI(std::string(c.b)) != URI(std::string(c.a)), !c.equal);
  }
  URI self("x:/a");
  EXPECT_TRUE(self == self);
}

TEST(URITest, ValidatesSchemeAndPath) {
  uint32_t error = 99;
  EXPECT_FALSE(URI("1abc:x").Validate(&error));
  EXPECT_EQ(error, kURIBadScheme);
  EXPECT_FALSE(URI("/no/scheme").Validate(&error));
  EXPECT_EQ(error, kURIBadScheme);
  URI hostAndRelative("x://h");
  hostAndRelative.SetComponent(kURIPath, TqString("x"));
  EXPECT_FALSE(hostAndRelative.Validate(&error));
  EXPECT_EQ(error, kURIBadPath);
  URI doubleSlash("x:");
  // Without an authority, a raw path of this form would read back as one.
  doubleSlash.SetComponent(kURIPath, TqString("//x"));
  EXPECT_FALSE(doubleSlash.CheckPathSyntax());
  EXPECT_TRUE(URI("x://").Validate());
  EXPECT_TRUE(URI("a+b-c.d:/p").Validate(nullptr));
}

TEST(URITest, NetworkPaths) {
  struct Case {
    const char* text;
    // True for http and ftp with a host, a path and neither query nor fragment. The scheme has to
    // match whole: "https" and "httpx" fail.
    bool ok;
    const char* path;
  } cases[] = {
      {"http://h/a/b", true, "/a/b"}, {"ftp://h/a", true, "/a"},  {"https://h/a", false, ""},
      {"httpx://h/a", false, ""},     {"ftp://h/a?q", false, ""}, {"ftp://h/a#f", false, ""},
      {"http:/a", false, ""},         {"http://h", false, ""},
  };
  for (const Case& c : cases) {
    TqPath path;
    TqString host;
    EXPECT_EQ(URI(std::string(c.text)).GetNetworkPath(path, &host), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(ToUTF8(path.GetPath()), c.path);
      EXPECT_EQ(ToUTF8(host), "h");
    }
  }
  TqPath rel;
  EXPECT_TRUE(URI("http://h/a").GetRelativePath(URI("http://h/a/b/c"), &rel));
  EXPECT_EQ(ToUTF8(rel.GetPath(vendra::tqs::kTqPathSlash)), "b/c");
  EXPECT_FALSE(URI("http://h/a").GetRelativePath(URI("http://g/a/b"), &rel));
  // By text this lies below /a, but the ".." leads out to /etc, so it must be refused.
  EXPECT_FALSE(URI("http://h/a").GetRelativePath(URI("http://h/a/../etc"), &rel));
  EXPECT_FALSE(URI("http://h/a").GetRelativePath(URI("file:/a/b"), &rel));
  TqPathComponent name;
  ASSERT_TRUE(URI("http://h/a/pic.png").GetName(name));
  EXPECT_EQ(ToUTF8(name.Get()), "pic.png");
}

class URIFileTest : public testsupport::TempDirTest {
 protected:
  // The file need not exist; some tests name targets that are still to be created.
  TqFile FileAt(const std::string& relative) const {
    return TqFile(UTF8ToTqString((dir() / relative).string()));
  }
};

TEST_F(URIFileTest, FilesRoundTripThroughURIText) {
  // Names with characters that mean something in URI text. Unescaped, "a#b?c.txt" would end its
  // path at the "#", and "50%.txt" tests a literal percent sign.
  const std::string names[] = {"plain.txt", "with blank.txt", "caf\xC3\xA9.png", "50%.txt",
                               "a#b?c.txt", "back\\slash", "colon:name"};
  for (const std::string& name : names) {
    testsupport::WriteFile(dir() / name, name);
    TqFile file = FileAt(name);
    URI uri;
    ASSERT_TRUE(URI::FromFile(file, uri)) << name;
    EXPECT_EQ(Part(uri, kURIScheme), "file");
    EXPECT_FALSE(uri.HasComponent(kURIAuthority));
    std::string text = uri.ToString();
    EXPECT_EQ(text.rfind("file:/", 0), 0u) << text;
    URI back(text);
    TqFile again;
    ASSERT_TRUE(back.ToFile(again)) << text;
    EXPECT_EQ(again, file) << text;
    EXPECT_TRUE(back.Exists());
    auto in = CreateInputStreamForURI(back);
    ASSERT_TRUE(in) << text;
    char buf[64];
    // Each file holds its own name, so the content shows that the URI opened the right one. The
    // read finishes before the string copies the buffer.
    EXPECT_EQ(std::string(buf, in->Read(buf, sizeof buf)), name);
  }
  URI uri;
  EXPECT_FALSE(URI::FromFile(TqFile(), uri));
  EXPECT_FALSE(uri.HasComponent(kURIScheme));
}

TEST_F(URIFileTest, ToFileNamesOnlyLocalFiles) {
  struct Case {
    // An empty host and localhost, whatever its case, mean this machine. The scheme must be lower
    // case, and a relative path is kept relative.
    const char* text;
    bool ok;
    const char* path;
  } cases[] = {
      {"file:/home/u/a.txt", true, "/home/u/a.txt"},
      {"file:///x", true, "/x"},
      {"file://localhost/x", true, "/x"},
      {"file://LocalHost/x", true, "/x"},
      {"file:a.txt", true, "a.txt"},
      {"file:///", true, "/"},
      {"file://srv/x", false, ""},  // a remote host has no local file
      {"file:", false, ""},
      {"file://", false, ""},
      {"file:/", true, "/"},
      {"FILE:/x", false, ""},
      {"http://h/x", false, ""},
  };
  for (const Case& c : cases) {
    TqFile file;
    EXPECT_EQ(URI(std::string(c.text)).ToFile(file), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(file.GetUTF8Path(), c.path) << c.text;
    }
  }
  URI withNul("file:/x");
  // The length is passed because the literal holds a NUL. A system call would stop there and open
  // "/a" instead, so such a path names no file.
  withNul.SetComponent(kURIPath, TqString(std::u16string(u"/a\0b", 4)));
  TqFile file;
  EXPECT_FALSE(withNul.ToFile(file));
  EXPECT_FALSE(CreateInputStreamForURI(URI("http://h/x")));
  EXPECT_FALSE(CreateOutputStreamForURI(URI("file:")));
}

TEST_F(URIFileTest, ParentsNamesAndOutputStreams) {
  URI uri;
  ASSERT_TRUE(URI::FromFile(FileAt("bag/sub/new.txt"), uri));
  // Nothing in this test has made bag/sub, so opening the stream has to create the missing
  // folders.
  auto out = CreateOutputStreamForURI(uri);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->Write("abc", 3), 3u);
  // Releases the stream before the file is read back, so the check does not hang on when the data
  // is flushed.
  out = nullptr;
  EXPECT_EQ(testsupport::ReadFile(dir() / "bag/sub/new.txt"), "abc");

  URI parent;
  ASSERT_TRUE(uri.GetParent(parent));
  TqFile folder;
  ASSERT_TRUE(parent.ToFile(folder));
  EXPECT_EQ(folder, FileAt("bag/sub"));
  TqPathComponent name;
  ASSERT_TRUE(uri.GetName(name));
  EXPECT_EQ(ToUTF8(name.Get()), "new.txt");
  // The root has no parent, and a URI with scheme x gives neither a parent nor a name.
  EXPECT_FALSE(URI("file:/").GetParent(parent));
  EXPECT_FALSE(URI("x:/a").GetParent(parent));
  EXPECT_FALSE(URI("x:/a").GetName(name));
}

TEST_F(URIFileTest, FileInFolderWorksOnNormalisedPaths) {
  testsupport::WriteFile(dir() / "bag/sub/x", "x");
  testsupport::WriteFile(dir() / "etc/x", "x");
  testsupport::WriteFile(dir() / "a/bc/x", "x");
  // a/b exists, so the row with a/bc/x fails on the comparison of whole components and not because
  // a folder is missing.
  std::filesystem::create_directories(dir() / "a/b");
  struct Case {
    const char* folder;
    const char* file;
    // Decided after "." and ".." are resolved: "bag/../etc/x" becomes "etc/x" and is outside. A
    // folder counts as inside itself, with an empty relative path.
    bool inside;
    const char* relative;
  } cases[] = {
      {"bag", "bag/sub/x", true, "sub/x"},
      {"bag", "bag", true, ""},
      {"bag", "bag/./sub/../sub/x", true, "sub/x"},
      {"bag", "bag/../etc/x", false, ""},
      {"bag/sub/..", "bag/new/file", true, "new/file"},  // neither need exist
      {"a/b", "a/bc/x", false, ""},
      {"bag", "etc/x", false, ""},
  };
  for (const Case& c : cases) {
    TqPath rel(TqString("junk"));
    EXPECT_EQ(IsFileInFolder(FileAt(c.folder), FileAt(c.file), &rel), c.inside)
        << c.folder << " / " << c.file;
    if (c.inside) {
      EXPECT_EQ(ToUTF8(rel.GetPath(vendra::tqs::kTqPathSlash)), c.relative) << c.file;
      EXPECT_TRUE(rel.IsRelative());
    }
  }
  EXPECT_FALSE(IsFileInFolder(TqFile(), FileAt("bag"), nullptr));
  EXPECT_TRUE(IsFileInFolder(FileAt("bag"), FileAt("bag/sub"), nullptr));

  URI bag;
  URI file;
  ASSERT_TRUE(URI::FromFile(FileAt("bag"), bag));
  ASSERT_TRUE(URI::FromFile(FileAt("bag/sub/x"), file));
  TqPath rel;
  ASSERT_TRUE(bag.GetRelativePath(file, &rel));
  EXPECT_EQ(ToUTF8(rel.GetPath(vendra::tqs::kTqPathSlash)), "sub/x");
  // The relation runs one way: the folder is not inside its own file.
  EXPECT_FALSE(file.GetRelativePath(bag, &rel));
}

}  // namespace
}  // namespace zeblib
