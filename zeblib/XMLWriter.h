// IXMLWriter: the streaming writer behind the library's XML files (the manifest
// and the cache file of open and packaged job bags).
//
// The writer turns calls into bytes on an OutputStream. It keeps no tree and
// checks no nesting: the caller orders the calls, the writer supplies the
// punctuation, the escaping of attribute values, one tab of indentation per
// level and CRLF line ends. Names and raw text are written as given.
//
// Failure is sticky: a short Write on the stream, or an attribute value that
// XML cannot carry, sets Failed(), and the caller reports kResultIOError
// instead of treating a truncated or unreadable file as written.
#ifndef ZEBLIB_XMLWRITER_H_
#define ZEBLIB_XMLWRITER_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/tqs/TqString.h"
#include "zeblib/RefCountedObject.h"
#include "zeblib/SmartPtr.h"
#include "zeblib/Stream.h"

namespace zeblib {

// Encoding modes of a writer.
inline constexpr uint32_t kXMLEncodingUTF8 = 0;
// UTF-16 code units, little-endian, with no byte-order mark.
inline constexpr uint32_t kXMLEncodingUTF16 = 1;

// Ordered (name, value) pairs, as written.
using XMLAttributeList = std::vector<std::pair<vendra::tqs::TqString, vendra::tqs::TqString>>;

class IXMLWriter : public RefCountedObject {
 public:
  // <?xml version="..." encoding="UTF-8|UTF-16" standalone="yes|no"?> and a line end.
  virtual void WriteXMLDeclaration(const vendra::tqs::TqString& version, bool standalone) = 0;
  virtual void NewLine() = 0;  // "\r\n"
  virtual void Space() = 0;    // " "
  // <?target name="value" ...?> and a line end.
  virtual void WriteProcessingInstruction(const vendra::tqs::TqString& target, const XMLAttributeList& attributes) = 0;
  // Indents by the depth; an opening tag then deepens by one and writes "<",
  // a closing tag writes "</".
  virtual void BeginTag(bool closing) = 0;
  // BeginTag(false) and the name; the caller adds attributes, then EndTag.
  virtual void StartElement(const vendra::tqs::TqString& name) = 0;
  // Shallower by one, then the closing tag at its opening tag's indentation.
  virtual void EndElement(const vendra::tqs::TqString& name) = 0;
  virtual void WriteName(const vendra::tqs::TqString& name) = 0;
  // "/>" for an empty element (and shallower by one), otherwise ">".
  virtual void EndTag(bool empty) = 0;
  virtual void WriteRaw(const vendra::tqs::TqString& text) = 0;
  // The value in double quotes, escaped.
  virtual void WriteQuotedValue(const vendra::tqs::TqString& value) = 0;
  // name="value"
  virtual void WriteAttribute(const vendra::tqs::TqString& name, const vendra::tqs::TqString& value) = 0;

  // True once a write came back short or a value could not be written.
  virtual bool Failed() const = 0;
};

class XMLWriterImpl : public IXMLWriter {
 public:
  XMLWriterImpl(SmartPtr<OutputStream> stream, uint32_t mode) : stream_(std::move(stream)), mode_(mode) {}

  void WriteXMLDeclaration(const vendra::tqs::TqString& version, bool standalone) override;
  void NewLine() override;
  void Space() override;
  void WriteProcessingInstruction(const vendra::tqs::TqString& target, const XMLAttributeList& attributes) override;
  void BeginTag(bool closing) override;
  void StartElement(const vendra::tqs::TqString& name) override;
  void EndElement(const vendra::tqs::TqString& name) override;
  void WriteName(const vendra::tqs::TqString& name) override;
  void EndTag(bool empty) override;
  void WriteRaw(const vendra::tqs::TqString& text) override;
  void WriteQuotedValue(const vendra::tqs::TqString& value) override;
  void WriteAttribute(const vendra::tqs::TqString& name, const vendra::tqs::TqString& value) override;
  bool Failed() const override { return failed_; }

 private:
  void WriteString(const vendra::tqs::TqString& text);
  void WriteBytes(const void* data, size_t size);
  void Shallower();

  SmartPtr<OutputStream> stream_;
  uint32_t mode_;
  uint32_t depth_ = 0;
  bool failed_ = false;
  bool stream_failed_ = false;
};

// A writer on `stream` in the given encoding mode; null for a null stream.
SmartPtr<IXMLWriter> CreateXMLWriter(const SmartPtr<OutputStream>& stream, uint32_t mode);

// Closes an element when the scope ends: EndElement(name), then NewLine. A
// writer that closed the element itself with EndTag(true) calls SetClosed.
class XMLElementScope {
 public:
  XMLElementScope(IXMLWriter& writer, vendra::tqs::TqString name) : writer_(writer), name_(std::move(name)) {}
  XMLElementScope(const XMLElementScope&) = delete;
  XMLElementScope& operator=(const XMLElementScope&) = delete;
  ~XMLElementScope() {
    if (closed_) return;
    writer_.EndElement(name_);
    writer_.NewLine();
  }

  void SetClosed() { closed_ = true; }

 private:
  IXMLWriter& writer_;
  vendra::tqs::TqString name_;
  bool closed_ = false;
};

}  // namespace zeblib

#endif  // ZEBLIB_XMLWRITER_H_
