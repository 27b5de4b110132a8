// IXMLParser: the event-driven reader behind the library's XML files (the
// manifest and the cache file), over the system expat.
//
// Parse feeds an InputStream to expat in 1024-byte blocks and turns its UTF-8
// callbacks into XMLHandler calls with TqString arguments. Names arrive as a
// namespace URI and a local name, apart; no namespace gives an empty URI.
// External entities are never loaded, and expat's guard against entity
// expansion stays on, since the files come from job bags other people made.
//
// A handler that throws stops the parse: the exception is caught before it can
// unwind through expat, and Parse returns false. Handlers are not owned and
// not reference-counted. A parser reads one document; make a new one per file.
#ifndef ZEBLIB_XMLPARSER_H_
#define ZEBLIB_XMLPARSER_H_

#include <cstdint>
#include <map>

#include "platform/tqs/TqString.h"
#include "zeblib/RefCountedObject.h"
#include "zeblib/SmartPtr.h"
#include "zeblib/Stream.h"

struct XML_ParserStruct;

namespace zeblib {

// Attributes of an element, ordered by name (TqString order), not by document
// order. An attribute in no namespace is keyed by its plain name; one in a
// namespace by "{uri}local".
using XMLAttributeMap = std::map<vendra::tqs::TqString, vendra::tqs::TqString>;

class XMLHandler {
 public:
  virtual ~XMLHandler() = default;
  virtual void StartElement(const vendra::tqs::TqString& nsURI, const vendra::tqs::TqString& localName,
                            const XMLAttributeMap& attributes) = 0;
  virtual void EndElement(const vendra::tqs::TqString& nsURI, const vendra::tqs::TqString& localName) = 0;
  // One chunk of character data as expat splits it; `utf8Length` is its size in UTF-8 bytes.
  virtual void Characters(const vendra::tqs::TqString& text, uint32_t utf8Length) = 0;
  virtual void StartCDATA() = 0;
  virtual void EndCDATA() = 0;
  // `data` is everything after the target and its separating blank, unparsed.
  virtual void ProcessingInstruction(const vendra::tqs::TqString& target, const vendra::tqs::TqString& data) = 0;
  // An empty prefix is the default namespace.
  virtual void StartNamespace(const vendra::tqs::TqString& prefix, const vendra::tqs::TqString& uri) = 0;
  virtual void EndNamespace(const vendra::tqs::TqString& prefix) = 0;
};

// Ignores every event; readers override what they need.
class BaseXMLHandler : public XMLHandler {
 public:
  void StartElement(const vendra::tqs::TqString&, const vendra::tqs::TqString&, const XMLAttributeMap&) override {}
  void EndElement(const vendra::tqs::TqString&, const vendra::tqs::TqString&) override {}
  void Characters(const vendra::tqs::TqString&, uint32_t) override {}
  void StartCDATA() override {}
  void EndCDATA() override {}
  void ProcessingInstruction(const vendra::tqs::TqString&, const vendra::tqs::TqString&) override {}
  void StartNamespace(const vendra::tqs::TqString&, const vendra::tqs::TqString&) override {}
  void EndNamespace(const vendra::tqs::TqString&) override {}
};

class IXMLParser : public RefCountedObject {
 public:
  // True only when the whole document is well-formed and no handler threw.
  // Events delivered before a failure stay delivered. A null stream, a failed
  // read and a second call on the same parser give false.
  virtual bool Parse(InputStream* stream, XMLHandler* handler) = 0;
};

class XMLParserImpl : public IXMLParser {
 public:
  XMLParserImpl();
  ~XMLParserImpl() override;
  XMLParserImpl(const XMLParserImpl&) = delete;
  XMLParserImpl& operator=(const XMLParserImpl&) = delete;

  bool Parse(InputStream* stream, XMLHandler* handler) override;

 private:
  friend class XMLCallbacks;

  XML_ParserStruct* parser_;
  XMLHandler* handler_ = nullptr;
  bool used_ = false;
  bool handler_failed_ = false;
};

SmartPtr<IXMLParser> CreateXMLParser();

}  // namespace zeblib

#endif  // ZEBLIB_XMLPARSER_H_
