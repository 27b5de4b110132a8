// The XML parser UCF packages read their properties document with, over
// the host's shared expat.
//
// Every call takes the shared parser's procedure table afresh, so a table
// the host renewed is used from the next call on. Without a bound table
// nothing is parsed: Initialize keeps only the handler, Parse answers 0 and
// the position is line 0, column 1. A parse runs from Initialize to Free;
// one object serves one parse at a time (the UCF service's lock orders the
// package library's parses).
#ifndef SOURCE_COMPONENTS_ZEB_UCFXMLPARSER_H_
#define SOURCE_COMPONENTS_ZEB_UCFXMLPARSER_H_

#include <cstdint>
#include <istream>

#include "pkg/IXMLParser.h"
#include "platform/host/SharedLibraries.h"

class UCFXMLParser : public pkg::IXMLParser {
 public:
  UCFXMLParser() = default;
  ~UCFXMLParser() override;
  UCFXMLParser(const UCFXMLParser&) = delete;
  UCFXMLParser& operator=(const UCFXMLParser&) = delete;

  // A parse still set up is freed first. handler is not owned.
  int Initialize(pkg::IXMLParser_EventHandler* handler) override;
  // 0 on success, else the shared expat's error code.
  int Parse(const char* bytes, uint32_t length, bool isFinal) override;
  // Blocks of 4096 bytes, then an empty final block, whose result it answers.
  int ParseStream(std::istream& in) override;
  bool GetPosition(int* line, int* column) override;
  int Free() override;

  // The shared parser's callbacks; their user data is the UCFXMLParser.
  static void StartElementCallback(void* parser, const char* name, const char** attributes);
  static void EndElementCallback(void* parser, const char* name);
  static void CharacterDataCallback(void* parser, const char* text, int length);
  static void CommentCallback(void* parser, const char* text);
  static void ProcessingInstructionCallback(void* parser, const char* target, const char* data);

 private:
  static constexpr size_t kBlockSize = 4096;

  static pkg::IXMLParser_EventHandler* HandlerOf(void* parser);

  Kro8Expat_Parser fParser = nullptr;
  pkg::IXMLParser_EventHandler* fHandler = nullptr;
};

namespace zeb {

// The module's one parser, which the UCF service hands to the package
// library's factory; it lives as long as the module, and so outlives every
// package that was given it.
UCFXMLParser& ModuleUCFXMLParser();

}  // namespace zeb

#endif  // SOURCE_COMPONENTS_ZEB_UCFXMLPARSER_H_
