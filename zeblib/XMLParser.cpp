#include "zeblib/XMLParser.h"

#include <expat.h>

#include <string_view>

namespace zeblib {

using vendra::tqs::TqString;

namespace {

// expat joins a namespace URI and a local name with this; a local name can
// never hold it, so the last one splits them.
constexpr XML_Char kNamespaceSeparator = '\n';
constexpr uint32_t kBlockSize = 1024;

TqString FromUTF8(const XML_Char* text) {
  return text ? vendra::tqs::UTF8ToTqString(std::string_view(text)) : TqString();
}

void SplitName(const XML_Char* name, TqString* uri, TqString* local) {
  std::string_view full(name ? name : "");
  size_t sep = full.rfind(kNamespaceSeparator);
  if (sep == std::string_view::npos) {
    *uri = TqString();
    *local = vendra::tqs::UTF8ToTqString(full);
  } else {
    *uri = vendra::tqs::UTF8ToTqString(full.substr(0, sep));
    *local = vendra::tqs::UTF8ToTqString(full.substr(sep + 1));
  }
}

TqString AttributeKey(const XML_Char* name) {
  TqString uri, local;
  SplitName(name, &uri, &local);
  if (uri.IsEmpty()) return local;
  TqString key("{");
  key.Append(uri).Append(u'}').Append(local);
  return key;
}

}  // namespace

// The expat callbacks. Each one hands the event to the handler and keeps any
// exception from unwinding through expat's C frames.
class XMLCallbacks {
 public:
  static void Install(XML_Parser parser) {
    XML_SetElementHandler(parser, StartElement, EndElement);
    XML_SetCharacterDataHandler(parser, Characters);
    XML_SetCdataSectionHandler(parser, StartCDATA, EndCDATA);
    XML_SetProcessingInstructionHandler(parser, ProcessingInstruction);
    XML_SetNamespaceDeclHandler(parser, StartNamespace, EndNamespace);
  }

 private:
  template <class Event>
  static void Dispatch(void* userData, Event&& event) {
    auto* self = static_cast<XMLParserImpl*>(userData);
    // expat may deliver a few events after a stop; they are dropped.
    if (!self || !self->handler_ || self->handler_failed_) return;
    try {
      event(*self->handler_);
    } catch (...) {
      self->handler_failed_ = true;
      XML_StopParser(self->parser_, XML_FALSE);
    }
  }

  static void StartElement(void* userData, const XML_Char* name, const XML_Char** atts) {
    Dispatch(userData, [&](XMLHandler& handler) {
      TqString uri, local;
      SplitName(name, &uri, &local);
      XMLAttributeMap attributes;
      for (const XML_Char** pair = atts; pair && pair[0]; pair += 2) {
        attributes[AttributeKey(pair[0])] = FromUTF8(pair[1]);
      }
      handler.StartElement(uri, local, attributes);
    });
  }

  static void EndElement(void* userData, const XML_Char* name) {
    Dispatch(userData, [&](XMLHandler& handler) {
      TqString uri, local;
      SplitName(name, &uri, &local);
      handler.EndElement(uri, local);
    });
  }

  static void Characters(void* userData, const XML_Char* text, int length) {
    Dispatch(userData, [&](XMLHandler& handler) {
      size_t size = length > 0 ? static_cast<size_t>(length) : 0;
      handler.Characters(vendra::tqs::UTF8ToTqString(std::string_view(text, size)), static_cast<uint32_t>(size));
    });
  }

  static void StartCDATA(void* userData) {
    Dispatch(userData, [](XMLHandler& handler) { handler.StartCDATA(); });
  }

  static void EndCDATA(void* userData) {
    Dispatch(userData, [](XMLHandler& handler) { handler.EndCDATA(); });
  }

  static void ProcessingInstruction(void* userData, const XML_Char* target, const XML_Char* data) {
    Dispatch(userData, [&](XMLHandler& handler) { handler.ProcessingInstruction(FromUTF8(target), FromUTF8(data)); });
  }

  static void StartNamespace(void* userData, const XML_Char* prefix, const XML_Char* uri) {
    Dispatch(userData, [&](XMLHandler& handler) { handler.StartNamespace(FromUTF8(prefix), FromUTF8(uri)); });
  }

  static void EndNamespace(void* userData, const XML_Char* prefix) {
    Dispatch(userData, [&](XMLHandler& handler) { handler.EndNamespace(FromUTF8(prefix)); });
  }
};

XMLParserImpl::XMLParserImpl() : parser_(XML_ParserCreateNS(nullptr, kNamespaceSeparator)) {}

XMLParserImpl::~XMLParserImpl() {
  if (parser_) XML_ParserFree(parser_);
}

bool XMLParserImpl::Parse(InputStream* stream, XMLHandler* handler) {
  if (!stream || !parser_ || used_) return false;
  used_ = true;
  handler_ = handler;
  XML_SetUserData(parser_, this);
  XMLCallbacks::Install(parser_);

  // Every InputStream fills the whole block until its data ends, so a short
  // read is the last one; a length that is a multiple of the block size ends
  // with an empty final block.
  char buffer[kBlockSize];
  bool accepted = false;
  uint32_t got = 0;
  do {
    got = stream->Read(buffer, kBlockSize);
    bool final = got < kBlockSize;
    accepted = XML_Parse(parser_, buffer, static_cast<int>(got), final) == XML_STATUS_OK && final;
  } while (got == kBlockSize);

  handler_ = nullptr;
  XML_SetUserData(parser_, nullptr);
  return accepted && !handler_failed_ && !stream->ReadFailed();
}

SmartPtr<IXMLParser> CreateXMLParser() { return MakeSmart<XMLParserImpl>(); }

}  // namespace zeblib
