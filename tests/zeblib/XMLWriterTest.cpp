/*
 * Compares the XML writer's output with exact expected bytes. A test usually builds a Sink, which
 * joins a memory stream to a writer made over it, drives the writer, and then reads the bytes back
 * from the stream. WriteSample is a shared call sequence: its output is compared with kSample,
 * read back by Python's parser, and cut short by a stream with little room.
 */
#include "zeblib/XMLWriter.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/zeblib/MemoryStreams.h"

namespace zeblib {

using vendra::tqs::TqString;

namespace {

using testsupport::MemoryOutputStream;

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    // The unsigned loop variable keeps bytes from 0x80 up from becoming negative indexes: 0xe9
    // gives 14 and 9, so "e9".
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// UTF-16LE bytes of ASCII text.
std::string Utf16Le(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

struct Sink {
  explicit Sink(uint32_t mode = kXMLEncodingUTF8, size_t capacity = std::string::npos)
      : stream(MakeSmart<MemoryOutputStream>(capacity)), writer(CreateXMLWriter(stream, mode)) {}
  const std::string& Out() const { return stream->Data(); }
  // Declared before writer because members are initialised in declaration order and the writer is
  // created from this stream.
  SmartPtr<MemoryOutputStream> stream;
  SmartPtr<IXMLWriter> writer;
};

TEST(XMLWriterTest, DeclarationBytesInBothModes) {
  Sink utf8;
  utf8.writer->WriteXMLDeclaration("1.0", true);
  EXPECT_EQ(Hex(utf8.Out()), Hex("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"));

  Sink utf16(kXMLEncodingUTF16);
  utf16.writer->WriteXMLDeclaration("1.0", false);
  // Hex keeps the zero high bytes readable in a failure message. The expected text also fixes that
  // no byte order mark comes first.
  EXPECT_EQ(Hex(utf16.Out()), Hex(Utf16Le("<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\"?>\r\n")));
  EXPECT_FALSE(utf16.writer->Failed());
}

TEST(XMLWriterTest, Utf16ModeWritesUnitsLowByteFirst) {
  Sink sink(kXMLEncodingUTF16);
  sink.writer->WriteRaw(TqString(u"\u00e9\U0001F600"));
  // U+00E9 is one unit, written e9 00. U+1F600 needs the surrogate pair D83D DE00, written 3d d8
  // 00 de.
  EXPECT_EQ(Hex(sink.Out()), "e9003dd800de");
}

TEST(XMLWriterTest, ProcessingInstruction) {
  Sink sink;
  sink.writer->WriteProcessingInstruction("zeb", {{"version", "1.0"}, {"kind", "a&b"}});
  EXPECT_EQ(sink.Out(), "<?zeb version=\"1.0\" kind=\"a&amp;b\"?>\r\n");
}

TEST(XMLWriterTest, QuotedValueEscapes) {
  // The written column holds the whole output, quotes included. In the failing rows the forbidden
  // character is dropped, the rest is still written, and Failed() reports the loss.
  const struct {
    std::u16string value;
    std::string written;
    bool fails;
  } cases[] = {
      {u"plain text", "\"plain text\"", false},
      {u"", "\"\"", false},
      {u"a&b", "\"a&amp;b\"", false},
      {u"it's", "\"it&apos;s\"", false},
      {u"<x>", "\"&lt;x&gt;\"", false},
      {u"say \"hi\" 'now'", "\"say &quot;hi&quot; &apos;now&apos;\"", false},
      {u"caf\u00e9 \u65e5", "\"caf\xc3\xa9 \xe6\x97\xa5\"", false},
      {u"tab\there\nline\rend", "\"tab&#9;here&#10;line&#13;end\"", false},
      // Not even a character reference can carry these.
      {u"a\u0001b", "\"ab\"", true},
      {std::u16string(u"a\0b", 3), "\"ab\"", true},
      {u"x\uffffy", "\"xy\"", true},
  };
  for (const auto& c : cases) {
    // A new sink for each row keeps one row's output and failure state out of the next.
    Sink sink;
    sink.writer->WriteQuotedValue(TqString(c.value));
    EXPECT_EQ(sink.Out(), c.written) << c.written;
    EXPECT_EQ(sink.writer->Failed(), c.fails) << c.written;
  }
}

TEST(XMLWriterTest, NamesAndRawTextAreNotEscaped) {
  Sink sink;
  sink.writer->WriteName("a&b");
  sink.writer->WriteRaw("<!-- c -->");
  EXPECT_EQ(sink.Out(), "a&b<!-- c -->");
}

// The layout the library's file writers produce, through XMLElementScope.
void WriteSample(IXMLWriter& w) {
  w.WriteXMLDeclaration("1.0", true);
  // StartElement leaves the tag open, so attributes can follow. EndTag(false) then writes ">" and
  // EndTag(true) writes "/>".
  w.StartElement("root");
  w.Space();
  w.WriteAttribute("version", "2");
  w.EndTag(false);
  w.NewLine();
  // Made after the start tag is complete. Its end writes the closing tag and line break, so inner
  // scopes must end first.
  XMLElementScope root(w, "root");
  {
    w.StartElement("list");
    w.EndTag(false);
    w.NewLine();
    XMLElementScope list(w, "list");
    {
      w.StartElement("item");
      w.EndTag(false);
      w.NewLine();
      XMLElementScope item(w, "item");
      w.StartElement("leaf");
      w.Space();
      w.WriteAttribute("v", TqString(u"tab\t\"q\" & <\u00e9>"));
      w.EndTag(true);
      w.NewLine();
    }
  }
  // The root scope is still open here, which is why this element is indented by one tab.
  w.StartElement("empty");
  w.EndTag(true);
  w.NewLine();
}

constexpr char kSample[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<root version=\"2\">\r\n"
    "\t<list>\r\n"
    "\t\t<item>\r\n"
    "\t\t\t<leaf v=\"tab&#9;&quot;q&quot; &amp; &lt;\xc3\xa9&gt;\"/>\r\n"
    "\t\t</item>\r\n"
    "\t</list>\r\n"
    "\t<empty/>\r\n"
    "</root>\r\n";

TEST(XMLWriterTest, NestingIndentsOneTabPerLevel) {
  Sink sink;
  WriteSample(*sink.writer);
  EXPECT_EQ(sink.Out(), kSample);
  EXPECT_FALSE(sink.writer->Failed());
}

class XMLWriterFileTest : public testsupport::TempDirTest {};

TEST_F(XMLWriterFileTest, OutsideParserReadsTheValuesBack) {
  Sink sink;
  WriteSample(*sink.writer);
  testsupport::WriteFile(dir() / "sample.xml", sink.Out());
  std::string out;
  std::string script =
      "import sys, xml.dom.minidom as m; d = m.parse(sys.argv[1]); "
      "sys.stdout.buffer.write(d.getElementsByTagName('leaf')[0].getAttribute('v').encode('utf-8'))";
  // The shell command wraps the script in double quotes, so the script itself may use only single
  // quotes.
  ASSERT_EQ(testsupport::RunCommand("python3 -c \"" + script + "\" " + (dir() / "sample.xml").string(), &out), 0);
  // A parser turns a literal tab in an attribute into a space, so the tab survives only because it
  // was written as &#9;.
  EXPECT_EQ(out, "tab\t\"q\" & <\xc3\xa9>");
}

TEST(XMLWriterTest, NullStreamGivesNoWriter) {
  EXPECT_EQ(CreateXMLWriter(nullptr, kXMLEncodingUTF8), nullptr);
}

TEST(XMLWriterTest, ShortWriteIsStickyAndStopsOutput) {
  Sink sink(kXMLEncodingUTF8, 40);
  WriteSample(*sink.writer);
  EXPECT_TRUE(sink.writer->Failed());
  // The limit falls inside the 57-byte declaration, so the output ends at "sta" and none of the
  // later calls adds anything.
  EXPECT_EQ(sink.Out(), std::string(kSample, 40));
}

TEST(XMLWriterTest, UnbalancedCloseDoesNotWrapTheDepth) {
  Sink sink;
  sink.writer->EndElement("a");
  sink.writer->StartElement("b");
  sink.writer->EndTag(true);
  sink.writer->EndTag(true);
  sink.writer->StartElement("c");
  // The extra closes are written as asked, yet "<c" follows with no tabs, so the depth stayed at
  // zero.
  EXPECT_EQ(sink.Out(), "</a><b/>/><c");
}

}  // namespace
}  // namespace zeblib
