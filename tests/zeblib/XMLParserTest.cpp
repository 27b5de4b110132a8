/*
 * Checks the XML parser from the outside: in-memory text goes in through a stream, and what comes
 * out is the Boolean result and the events sent to a handler. Most event checks turn each callback
 * into a line of text and compare the whole log, so order counts as much as content. Other tests
 * watch how the stream is read, and how errors in the text, the stream or the handler end a parse.
 * The last one feeds the XML writer's output back in. A parser takes one document only, so nearly
 * every parse here creates a new one.
 */
#include "zeblib/XMLParser.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/zeblib/MemoryStreams.h"
#include "zeblib/XMLWriter.h"

namespace zeblib {

using vendra::tqs::TqString;

namespace {

using testsupport::MemoryInputStream;
using vendra::tqs::ToUTF8;

// Logs every event as one line of UTF-8 text; can be told to throw on an event.
class Recorder : public XMLHandler {
 public:
  std::vector<std::string> log;
  std::string throwOn;  // an event name, such as "start"

  // Element names get their braces here, but an attribute's key already carries them when it has a
  // namespace, as in "{urn:x}k". Attributes are logged in the map's order, not the document's.
  void StartElement(const TqString& uri, const TqString& local, const XMLAttributeMap& attributes) override {
    std::string line = "start {" + ToUTF8(uri) + "}" + ToUTF8(local);
    for (const auto& [name, value] : attributes) line += " " + ToUTF8(name) + "=" + ToUTF8(value);
    Add("start", line);
  }
  void EndElement(const TqString& uri, const TqString& local) override {
    Add("end", "end {" + ToUTF8(uri) + "}" + ToUTF8(local));
  }
  // The length is logged beside the text because the two can differ: the expected log gives 2 for
  // a lone é, its size in UTF-8 bytes, though it is one character.
  void Characters(const TqString& text, uint32_t length) override {
    Add("text", "text " + ToUTF8(text) + " " + std::to_string(length));
  }
  void StartCDATA() override { Add("cdata", "cdata"); }
  void EndCDATA() override { Add("/cdata", "/cdata"); }
  void ProcessingInstruction(const TqString& target, const TqString& data) override {
    Add("pi", "pi " + ToUTF8(target) + "|" + ToUTF8(data));
  }
  void StartNamespace(const TqString& prefix, const TqString& uri) override {
    Add("ns", "ns " + ToUTF8(prefix) + "=" + ToUTF8(uri));
  }
  void EndNamespace(const TqString& prefix) override { Add("/ns", "/ns " + ToUTF8(prefix)); }

 private:
  // Logs before it throws, so the event that failed is still the last line of the log.
  void Add(const std::string& event, const std::string& line) {
    log.push_back(line);
    if (event == throwOn) throw std::runtime_error("handler failed");
  }
};

bool ParseText(const std::string& text, XMLHandler* handler) {
  SmartPtr<MemoryInputStream> stream = MakeSmart<MemoryInputStream>(text);
  return CreateXMLParser()->Parse(stream.Get(), handler);
}

// A block shorter than 1024 bytes ends the input. A document of exactly 1024 bytes therefore needs
// a second read, which returns 0, while one of 1023 is done after the first.
TEST(XMLParserTest, ReadsWholeBlocksAndEndsOnAShortOne) {
  const struct {
    size_t size;
    std::vector<uint32_t> returned;
  } cases[] = {
      {1023, {1023}},
      {1024, {1024, 0}},
      {1025, {1024, 1}},
      {2048, {1024, 1024, 0}},
  };
  for (const auto& c : cases) {
    // The two tags take 7 characters, so the whole document comes to exactly c.size bytes.
    std::string doc = "<a>" + std::string(c.size - 7, 'x') + "</a>";
    SmartPtr<MemoryInputStream> stream = MakeSmart<MemoryInputStream>(doc);
    // A null handler is allowed: the document is still read and checked, with no events sent.
    EXPECT_TRUE(CreateXMLParser()->Parse(stream.Get(), nullptr)) << c.size;
    EXPECT_EQ(stream->Returned(), c.returned) << c.size;
    // Every read asks for a full 1024 bytes, however little is left.
    EXPECT_EQ(stream->ReadCounts(), std::vector<uint32_t>(c.returned.size(), 1024)) << c.size;
  }
}

// A namespace opens before the start event of the element declaring it and closes after that
// element's end event. The default namespace has an empty prefix, hence the lines "ns =urn:d" and
// "/ns ". It covers child elements, but an attribute without a prefix has no namespace.
TEST(XMLParserTest, EventsInOrder) {
  const struct {
    const char* doc;
    std::vector<std::string> log;
  } cases[] = {
      {"<a/>", {"start {}a", "end {}a"}},
      {"<p:e xmlns:p='urn:x' p:k='1' k='2'/>",
       {"ns p=urn:x", "start {urn:x}e k=2 {urn:x}k=1", "end {urn:x}e", "/ns p"}},
      {"<e xmlns='urn:d'><f/></e>", {"ns =urn:d", "start {urn:d}e", "start {urn:d}f", "end {urn:d}f", "end {urn:d}e",
                                     "/ns "}},
      {"<a b='2' a='1'/>", {"start {}a a=1 b=2", "end {}a"}},
      {"<a v='caf\xc3\xa9 \xf0\x9f\x98\x80'/>", {"start {}a v=caf\xc3\xa9 \xf0\x9f\x98\x80", "end {}a"}},
      {"<?zeb version=\"1.0\"  id='x'?><a/>", {"pi zeb|version=\"1.0\"  id='x'", "start {}a", "end {}a"}},
      {"<a>\xc3\xa9<![CDATA[<x>]]></a>",
       {"start {}a", "text \xc3\xa9 2", "cdata", "text <x> 3", "/cdata", "end {}a"}},
      // Attribute values are normalised; character references are not.
      {"<a v='1\t2&#9;3'/>", {"start {}a v=1 2\t3", "end {}a"}},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    EXPECT_TRUE(ParseText(c.doc, &recorder)) << c.doc;
    EXPECT_EQ(recorder.log, c.log) << c.doc;
  }
}

// Events are sent while the text is still being read, so a handler may have seen several elements
// before the parse fails. Callers must wait for the result before relying on what was collected.
TEST(XMLParserTest, TruncatedDocumentFailsAfterItsStartEvents) {
  Recorder recorder;
  EXPECT_FALSE(ParseText("<a><b x='1'><c>", &recorder));
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"start {}a", "start {}b x=1", "start {}c"}));
}

TEST(XMLParserTest, RejectsWhatIsNotWellFormed) {
  const char* cases[] = {
      "",
      "<a>",
      "<a></b>",
      "<a/><b/>",
      "<a x='1' x='2'/>",
      "<a>\xff</a>",
      "<?xml version='1.0' encoding='UTF-8'?><a>&undefined;</a>",
      "<a>" "\x01" "</a>",
  };
  for (const char* doc : cases) {
    BaseXMLHandler handler;
    EXPECT_FALSE(ParseText(doc, &handler)) << doc;
  }
}

// An exception from a handler does not leave Parse; it becomes a false result, and no further
// event follows. For "end", the log stops at the end of b, the first element to close, and c is
// never reported.
TEST(XMLParserTest, ThrowingHandlerStopsTheParse) {
  const struct {
    const char* throwOn;
    std::vector<std::string> log;
  } cases[] = {
      {"start", {"start {}a"}},
      {"text", {"start {}a", "text x 1"}},
      {"end", {"start {}a", "text x 1", "start {}b", "end {}b"}},
      {"ns", {"ns p=urn:p"}},
  };
  // Long enough that the stop happens well before the stream ends.
  std::string doc = "<a xmlns:p='urn:p'>x<b/>" + std::string(3000, ' ') + "<c/></a>";
  for (const auto& c : cases) {
    Recorder recorder;
    recorder.throwOn = c.throwOn;
    EXPECT_FALSE(ParseText(doc, &recorder)) << c.throwOn;
    // Only the "ns" case expects that line, since it stops there; the other logs leave it out.
    if (std::string(c.throwOn) != "ns") {
      // The namespace declaration comes first in every log; drop it.
      ASSERT_FALSE(recorder.log.empty());
      recorder.log.erase(recorder.log.begin());
    }
    EXPECT_EQ(recorder.log, c.log) << c.throwOn;
  }
}

TEST(XMLParserTest, NonStandardExceptionIsCaughtToo) {
  struct Thrower : BaseXMLHandler {
    // An int is not derived from std::exception, so only a catch-all handler in the parser can
    // stop it.
    void EndElement(const TqString&, const TqString&) override { throw 42; }
  } handler;
  EXPECT_FALSE(ParseText("<a/>", &handler));
}

TEST(XMLParserTest, NullStreamAndSecondDocumentFail) {
  SmartPtr<IXMLParser> parser = CreateXMLParser();
  // A null stream fails without using the parser up: the same object still reads the next
  // document.
  EXPECT_FALSE(parser->Parse(nullptr, nullptr));

  SmartPtr<MemoryInputStream> first = MakeSmart<MemoryInputStream>("<a/>");
  SmartPtr<MemoryInputStream> second = MakeSmart<MemoryInputStream>("<a/>");
  EXPECT_TRUE(parser->Parse(first.Get(), nullptr));
  // The second text is as valid as the first; it fails because the parser has already read a
  // document.
  EXPECT_FALSE(parser->Parse(second.Get(), nullptr));
}

// White space after the root element is legal, so this text would parse if read to the end. The
// failed read alone must make the result false, although the root element closed within the first
// block.
TEST(XMLParserTest, ReadFailureFailsAnOtherwiseCompleteDocument) {
  std::string doc = "<a/>" + std::string(3000, ' ');
  SmartPtr<MemoryInputStream> stream = MakeSmart<MemoryInputStream>(doc);
  stream->FailAfter(1500);
  EXPECT_FALSE(CreateXMLParser()->Parse(stream.Get(), nullptr));
}

// Each entity names the one before it ten times, so the length grows tenfold per level: e0 is 10
// characters, e1 is 100 and e9 would be 10 to the power 10. The parser has to give up long before
// that, or the test would run out of time or memory.
TEST(XMLParserTest, EntityExpansionIsBounded) {
  std::string doc = "<!DOCTYPE a [<!ENTITY e0 'xxxxxxxxxx'>";
  for (int i = 1; i < 10; ++i) {
    std::string prev = "&e" + std::to_string(i - 1) + ";";
    std::string body;
    for (int k = 0; k < 10; ++k) body += prev;
    doc += "<!ENTITY e" + std::to_string(i) + " '" + body + "'>";
  }
  doc += "]><a>&e9;</a>";
  BaseXMLHandler handler;
  EXPECT_FALSE(ParseText(doc, &handler));
}

class XMLParserFileTest : public testsupport::TempDirTest {};

TEST_F(XMLParserFileTest, ExternalEntitiesAreNotLoaded) {
  testsupport::WriteFile(dir() / "secret.txt", "SECRET");
  std::string url = "file://" + (dir() / "secret.txt").string();
  std::string doc = "<!DOCTYPE a [<!ENTITY e SYSTEM '" + url + "'>]><a>&e;</a>";
  Recorder recorder;
  // The result is ignored on purpose: whether the reference is skipped or refused, the file's
  // content must not show up in an event.
  ParseText(doc, &recorder);
  for (const std::string& line : recorder.log) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
}

// What the library's writer produces, its reader takes back unchanged.
TEST(XMLParserTest, ReadsTheWritersValuesBack) {
  // A raw tab, carriage return or line feed in an attribute would be read back as a space, so the
  // value survives only if the writer escapes them. The quotes and markup characters need escaping
  // too, and U+1F600 takes two UTF-16 units.
  const std::u16string value = u"\t<\"&'>\r\n\u00e9\U0001F600 x";
  SmartPtr<testsupport::MemoryOutputStream> out = MakeSmart<testsupport::MemoryOutputStream>();
  SmartPtr<IXMLWriter> writer = CreateXMLWriter(out, kXMLEncodingUTF8);
  writer->WriteXMLDeclaration("1.0", true);
  writer->StartElement("a");
  writer->Space();
  writer->WriteAttribute("v", TqString(value));
  // Closes the tag as an empty element; nothing else here ends a, so without it the document would
  // be incomplete.
  writer->EndTag(true);
  writer->NewLine();
  // Stops here on a write error, so that it is not mistaken for a parser fault below.
  ASSERT_FALSE(writer->Failed());

  struct Grab : BaseXMLHandler {
    void StartElement(const TqString&, const TqString&, const XMLAttributeMap& attributes) override {
      // If the attribute is missing, at() throws inside the handler; the parser turns that into a
      // false result, which the check on ParseText reports.
      got = attributes.at("v");
    }
    TqString got;
  } handler;
  EXPECT_TRUE(ParseText(out->Data(), &handler));
  EXPECT_EQ(handler.got, TqString(value));
}

}  // namespace
}  // namespace zeblib
