// The host's URI: a text, compared exactly.
//
// The host does not normalise URIs, so two texts for one place are two
// URIs. That is why file URIs are only ever made by the URI utility
// (URIUtils.h), which always writes the same text for the same file.
#ifndef PLATFORM_HOST_URI_H_
#define PLATFORM_HOST_URI_H_

#include <string>

#include "platform/host/WideString.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IQzStream;

class URI {
 public:
  URI() = default;
  explicit URI(std::string utf8) : text_(std::move(utf8)) {}
  explicit URI(const char* utf8) : text_(utf8 ? utf8 : "") {}
  explicit URI(const WideString& text) : text_(text.ToUTF8()) {}

  const std::string& GetURI() const { return text_; }
  WideString GetURIW() const { return WideString::FromUTF8(text_); }
  bool IsEmpty() const { return text_.empty(); }

  // Persistent form: a 32-bit byte count, then the UTF-8 text. A read that
  // comes up short leaves the URI as it was.
  void ReadWrite(IQzStream* stream);

  bool operator==(const URI& other) const = default;

 private:
  std::string text_;
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_URI_H_
