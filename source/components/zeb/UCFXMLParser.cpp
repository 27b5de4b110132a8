/*
 * Turns XML text into calls on an event handler, using a parser created from the host's shared
 * procedure table. Initialize creates that parser and hooks up the static callbacks; Parse or
 * ParseStream feeds it, and during that call the callbacks find their object again through the
 * user data and forward each event to fHandler. Free ends the parse, and both Initialize and the
 * destructor go through it.
 */
#include "source/components/zeb/UCFXMLParser.h"

#include <cstring>

UCFXMLParser::~UCFXMLParser() { Free(); }

int UCFXMLParser::Initialize(pkg::IXMLParser_EventHandler* handler) {
  // Must come before fParser is overwritten below, or the parser of an earlier parse would leak.
  Free();
  fHandler = handler;
  const Kro8ExpatProcs* procs = Kro8SharedExpat::Procs();
  if (!procs) return 0;
  fParser = procs->Kro8Expat_ParserCreate(nullptr);
  if (!fParser) return 0;
  // The callbacks are static, so this pointer is their one way back to the object and its handler.
  procs->Kro8Expat_SetUserData(fParser, this);
  procs->Kro8Expat_SetElementHandler(fParser, &StartElementCallback, &EndElementCallback);
  procs->Kro8Expat_SetProcessingInstructionHandler(fParser, &ProcessingInstructionCallback);
  procs->Kro8Expat_SetCommentHandler(fParser, &CommentCallback);
  procs->Kro8Expat_SetCharacterDataHandler(fParser, &CharacterDataCallback);
  return 0;
}

int UCFXMLParser::Parse(const char* bytes, uint32_t length, bool isFinal) {
  const Kro8ExpatProcs* procs = Kro8SharedExpat::Procs();
  if (!procs || !fParser) return 0;
  // The shared expat answers 1 for bytes that parsed.
  if (procs->Kro8Expat_Parse(fParser, bytes, static_cast<int>(length), isFinal ? 1 : 0) != 0) {
    return 0;
  }
  // The code is read only after a failed parse and is passed on as the answer.
  return procs->Kro8Expat_GetErrorCode(fParser);
}

int UCFXMLParser::ParseStream(std::istream& in) {
  char block[kBlockSize];
  while (in) {
    in.read(block, sizeof block);
    // The last block is usually short: 5000 bytes arrive as 4096 and then 904, after which the
    // stream tests false. With exactly 4096 bytes a second read gets 0 and leaves through the
    // break.
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    // A broken document shows in the final answer.
    static_cast<void>(Parse(block, static_cast<uint32_t>(got), false));
  }
  return Parse(block, 0, true);
}

bool UCFXMLParser::GetPosition(int* line, int* column) {
  const Kro8ExpatProcs* procs = Kro8SharedExpat::Procs();
  const bool live = procs && fParser;
  if (line) *line = live ? static_cast<int>(procs->Kro8Expat_GetCurrentLineNumber(fParser)) : 0;
  // Expat counts columns from 0, so its column 0 is answered as 1. Either pointer may be null when
  // the caller wants just the other value.
  if (column) {
    *column = (live ? static_cast<int>(procs->Kro8Expat_GetCurrentColumnNumber(fParser)) : 0) + 1;
  }
  return false;
}

int UCFXMLParser::Free() {
  if (!fParser) return 0;
  const Kro8ExpatProcs* procs = Kro8SharedExpat::Procs();
  // A table that went away took its parsers with it: nothing is left to free.
  if (procs) procs->Kro8Expat_ParserFree(fParser);
  fParser = nullptr;
  return 0;
}

pkg::IXMLParser_EventHandler* UCFXMLParser::HandlerOf(void* parser) {
  return parser ? static_cast<UCFXMLParser*>(parser)->fHandler : nullptr;
}

void UCFXMLParser::StartElementCallback(void* parser, const char* name, const char** attributes) {
  // The handler's answer is dropped here and in the other callbacks, so a handler can't stop the
  // parse through it.
  if (auto* handler = HandlerOf(parser)) static_cast<void>(handler->StartElement(name, attributes));
}

void UCFXMLParser::EndElementCallback(void* parser, const char* name) {
  if (auto* handler = HandlerOf(parser)) static_cast<void>(handler->EndElement(name));
}

// Expat's character data has no terminating zero, so the length must travel with the text;
// comments and instructions are terminated and get theirs from strlen.
void UCFXMLParser::CharacterDataCallback(void* parser, const char* text, int length) {
  if (auto* handler = HandlerOf(parser)) static_cast<void>(handler->CharacterData(text, length));
}

void UCFXMLParser::CommentCallback(void* parser, const char* text) {
  if (auto* handler = HandlerOf(parser)) {
    static_cast<void>(handler->Comment(text, static_cast<int>(std::strlen(text))));
  }
}

void UCFXMLParser::ProcessingInstructionCallback(void* parser, const char* target,
                                                 const char* data) {
  if (auto* handler = HandlerOf(parser)) {
    static_cast<void>(handler->ProcessingInstruction(target, data,
                                                     data ? static_cast<int>(std::strlen(data)) : 0));
  }
}

UCFXMLParser& zeb::ModuleUCFXMLParser() {
  static UCFXMLParser parser;
  return parser;
}
