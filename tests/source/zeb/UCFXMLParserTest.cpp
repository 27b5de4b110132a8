// The parser over the host's shared expat: events, blocks, binding.
#include "source/components/zeb/UCFXMLParser.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/source/zeb/UCFTestSupport.h"

namespace {

// Writes every event down as one line; character data runs are joined.
class Recorder : public pkg::IXMLParser_EventHandler {
 public:
  int StartElement(const char* name, const char** attrs) override {
    Flush();
    std::string line = std::string("<") + name;
    for (; attrs && attrs[0]; attrs += 2) line += std::string(" ") + attrs[0] + "=" + attrs[1];
    events.push_back(line);
    return 0;
  }
  int EndElement(const char* name) override {
    Flush();
    events.push_back(std::string("</") + name);
    return 0;
  }
  int CharacterData(const char* text, int length) override {
    text_.append(text, static_cast<size_t>(length));
    ++pieces;
    return 0;
  }
  int ProcessingInstruction(const char* target, const char* data, int length) override {
    Flush();
    events.push_back(std::string("?") + target + " " + std::string(data, static_cast<size_t>(length)));
    return 0;
  }
  int Comment(const char* text, int length) override {
    Flush();
    events.push_back("!" + std::string(text, static_cast<size_t>(length)));
    return 0;
  }
  void Flush() {
    if (!text_.empty()) events.push_back("'" + text_);
    text_.clear();
  }

  std::vector<std::string> events;
  int pieces = 0;

 private:
  std::string text_;
};

using UCFXMLParserTest = ucftest::UCFTest;

// A properties document larger than 8 KiB whose long value crosses a block
// boundary and holds character references.
std::string BigDocument() {
  std::string doc = "<?xml version=\"1.0\"?>\n<?app do this?><!--note-->\n<pkgProperties>";
  doc += "<entry path=\"a &amp; b\"><prop key=\"k\">";
  doc += std::string(4000, 'x') + "&#9;&lt;&#x263A;" + std::string(5000, 'y');
  doc += "</prop></entry></pkgProperties>\n";
  return doc;
}

TEST_F(UCFXMLParserTest, BlocksOfAStreamGiveTheEventsOfOneWholeParse) {
  const std::string doc = BigDocument();
  ASSERT_GT(doc.size(), 8192u);
  UCFXMLParser parser;
  Recorder whole;
  EXPECT_EQ(parser.Initialize(&whole), 0);
  EXPECT_EQ(parser.Parse(doc.data(), static_cast<uint32_t>(doc.size()), true), 0);
  EXPECT_EQ(parser.Free(), 0);
  whole.Flush();

  Recorder streamed;
  std::istringstream in(doc);
  parser.Initialize(&streamed);
  EXPECT_EQ(parser.ParseStream(in), 0);
  int line = 0, column = 0;
  EXPECT_FALSE(parser.GetPosition(&line, &column));
  EXPECT_EQ(line, 4);
  parser.Free();
  streamed.Flush();

  EXPECT_EQ(streamed.events, whole.events);
  EXPECT_GT(streamed.pieces, whole.pieces - 1) << "character data may come in more pieces";
  ASSERT_GE(whole.events.size(), 6u);
  EXPECT_EQ(whole.events[0], "?app do this");
  EXPECT_EQ(whole.events[1], "!note");
  EXPECT_EQ(whole.events[3], "<entry path=a & b");
  EXPECT_EQ(whole.events[5], "'" + std::string(4000, 'x') + "\t<\xE2\x98\xBA" + std::string(5000, 'y'));
}

TEST_F(UCFXMLParserTest, AMalformedDocumentAnswersExpatsCodeAndRaisesNothing) {
  UCFXMLParser parser;
  Recorder events;
  parser.Initialize(&events);
  std::istringstream in("<a><b></a>");
  EXPECT_NE(parser.ParseStream(in), 0);
  int line = 0, column = 0;
  parser.GetPosition(&line, &column);
  EXPECT_EQ(line, 1);
  EXPECT_GT(column, 1);
  parser.Free();
  EXPECT_EQ(events.events, (std::vector<std::string>{"<a", "<b"}));

  UCFXMLParser noHandler;
  noHandler.Initialize(nullptr);
  EXPECT_EQ(noHandler.Parse("<a>t<!--c--><?p d?></a>", 23, true), 0) << "callbacks without a handler do nothing";
}

TEST_F(UCFXMLParserTest, WithoutTheSharedParserNothingIsParsed) {
  Kro8SharedExpat::Unbind();
  UCFXMLParser parser;
  Recorder events;
  EXPECT_EQ(parser.Initialize(&events), 0);
  EXPECT_EQ(parser.Parse("<a/>", 4, true), 0);
  std::istringstream in("<a><b/></a>");
  EXPECT_EQ(parser.ParseStream(in), 0);
  int line = 9, column = 9;
  EXPECT_FALSE(parser.GetPosition(&line, &column));
  EXPECT_EQ(line, 0);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(parser.Free(), 0);
  EXPECT_TRUE(events.events.empty());
}

// Each call takes the table as it is then; a parser is freed once, by Free
// or else by the destructor, and a second Initialize frees the first parse.
TEST_F(UCFXMLParserTest, EveryCallTakesTheCurrentTableAndEachParserIsFreedOnce) {
  const Kro8ExpatProcs* first = Kro8SharedExpat::Procs();
  ASSERT_NE(first, nullptr);
  const int freedBefore = host::GetExpatCallCounts(first).parserFree;
  {
    UCFXMLParser parser;
    Recorder events;
    parser.Initialize(&events);
    host::RenewExpatTable();
    const Kro8ExpatProcs* second = Kro8SharedExpat::Procs();
    EXPECT_EQ(parser.Parse("<a/>", 4, true), 0);
    EXPECT_EQ(host::GetExpatCallCounts(first).parserCreate, 1);
    EXPECT_EQ(host::GetExpatCallCounts(first).parse, 0);
    EXPECT_EQ(host::GetExpatCallCounts(second).parse, 1);
    EXPECT_EQ(events.events, (std::vector<std::string>{"<a", "</a"}));

    parser.Initialize(&events);  // frees the first parser through the current table
    EXPECT_EQ(host::GetExpatCallCounts(second).parserFree, 1);
    EXPECT_EQ(host::GetExpatCallCounts(second).parserCreate, 1);
    parser.Free();
    parser.Free();
    EXPECT_EQ(host::GetExpatCallCounts(second).parserFree, 2);
    parser.Initialize(&events);
  }
  const Kro8ExpatProcs* now = Kro8SharedExpat::Procs();
  EXPECT_EQ(host::GetExpatCallCounts(now).parserFree, 3) << "the destructor frees what is left";
  EXPECT_EQ(host::GetExpatCallCounts(first).parserFree, freedBefore);
}

}  // namespace
