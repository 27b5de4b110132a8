// The XML parser a package reads "META-INF/pkgproperties.xml" with.
//
// The library does not parse XML itself: whoever makes packages hands the
// factory (or a single package) an IXMLParser. The parser reports events to
// an IXMLParser_EventHandler; element and attribute names reach the handler
// exactly as written (no namespace processing). Texts are UTF-8 and are not
// NUL-terminated unless said so. Neither side owns the other.
#ifndef PKG_IXMLPARSER_H_
#define PKG_IXMLPARSER_H_

#include <cstdint>
#include <istream>

namespace pkg {

class IXMLParser_EventHandler {
 public:
  virtual ~IXMLParser_EventHandler() = default;

  // Each returns 0 to go on, or -1 after a structure error; the parser does
  // not act on the result. Handlers must not throw: they run inside the
  // parser's callbacks.
  // attrs: name, value, name, value, ..., ending with a null name.
  virtual int StartElement(const char* name, const char** attrs) = 0;
  virtual int EndElement(const char* name) = 0;
  virtual int CharacterData(const char* text, int length) = 0;
  virtual int ProcessingInstruction(const char* target, const char* data, int length) = 0;
  virtual int Comment(const char* text, int length) = 0;
};

class IXMLParser {
 public:
  // Frees a parser that is still set up.
  virtual ~IXMLParser() = default;

  // Sets up a new parse reporting to handler; returns 0.
  virtual int Initialize(IXMLParser_EventHandler* handler) = 0;
  // Feeds the next bytes; 0 on success, else the parser's error code.
  virtual int Parse(const char* bytes, uint32_t length, bool is_final) = 0;
  // Feeds the stream to its end in blocks, then an empty final block;
  // returns the result of the final Parse.
  virtual int ParseStream(std::istream& in) = 0;
  // The current line and column + 1, both counted from 1; returns false.
  virtual bool GetPosition(int* line, int* column) = 0;
  // Ends the parse; returns 0.
  virtual int Free() = 0;
};

}  // namespace pkg

#endif  // PKG_IXMLPARSER_H_
