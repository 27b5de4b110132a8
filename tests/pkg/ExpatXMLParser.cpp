#include "tests/pkg/ExpatXMLParser.h"

#include <vector>

namespace pkgtest {

namespace {

pkg::IXMLParser_EventHandler* HandlerOf(void* data) {
  return static_cast<pkg::IXMLParser_EventHandler*>(data);
}

void OnStart(void* data, const XML_Char* name, const XML_Char** attrs) {
  HandlerOf(data)->StartElement(name, attrs);
}
void OnEnd(void* data, const XML_Char* name) { HandlerOf(data)->EndElement(name); }
void OnText(void* data, const XML_Char* text, int length) {
  HandlerOf(data)->CharacterData(text, length);
}
void OnInstruction(void* data, const XML_Char* target, const XML_Char* text) {
  HandlerOf(data)->ProcessingInstruction(target, text, static_cast<int>(std::char_traits<char>::length(text)));
}
void OnComment(void* data, const XML_Char* text) {
  HandlerOf(data)->Comment(text, static_cast<int>(std::char_traits<char>::length(text)));
}

}  // namespace

ExpatXMLParser::~ExpatXMLParser() { Free(); }

int ExpatXMLParser::Initialize(pkg::IXMLParser_EventHandler* handler) {
  Free();
  handler_ = handler;
  parser_ = XML_ParserCreate(nullptr);
  XML_SetUserData(parser_, handler_);
  XML_SetElementHandler(parser_, &OnStart, &OnEnd);
  XML_SetCharacterDataHandler(parser_, &OnText);
  XML_SetProcessingInstructionHandler(parser_, &OnInstruction);
  XML_SetCommentHandler(parser_, &OnComment);
  return 0;
}

int ExpatXMLParser::Parse(const char* bytes, uint32_t length, bool is_final) {
  if (parser_ == nullptr) return -1;
  if (XML_Parse(parser_, bytes, static_cast<int>(length), is_final ? 1 : 0) == XML_STATUS_OK) {
    return 0;
  }
  return static_cast<int>(XML_GetErrorCode(parser_));
}

int ExpatXMLParser::ParseStream(std::istream& in) {
  std::vector<char> block(block_size_);
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    if (Parse(block.data(), static_cast<uint32_t>(got), false) != 0) break;
  }
  return Parse("", 0, true);
}

bool ExpatXMLParser::GetPosition(int* line, int* column) {
  if (parser_ != nullptr) {
    *line = static_cast<int>(XML_GetCurrentLineNumber(parser_));
    *column = static_cast<int>(XML_GetCurrentColumnNumber(parser_)) + 1;
  }
  return false;
}

int ExpatXMLParser::Free() {
  if (parser_ != nullptr) XML_ParserFree(parser_);
  parser_ = nullptr;
  return 0;
}

}  // namespace pkgtest
