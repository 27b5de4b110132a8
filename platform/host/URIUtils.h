// The host's URI utility (IID_IURIUTILS, on the utilities object): files to
// URIs and back.
//
// A file's URI is always the same text: "file:" and the file's absolute
// path ("." and ".." resolved), every character outside the unreserved
// ones, "/", "\" and ":" percent-encoded as UTF-8 with upper-case digits,
// and no authority. Since host URIs compare as text, this one form is what
// lets two requests for one file find one object.
#ifndef PLATFORM_HOST_URIUTILS_H_
#define PLATFORM_HOST_URIUTILS_H_

#include <optional>
#include <string>

#include "platform/host/Files.h"
#include "platform/host/URI.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IURIUtils : public IQzUnknown {
 public:
  // False for an empty file.
  virtual bool16 FileToURI(const FVFile& file, URI& out) = 0;
  // Takes "file:/p", "file:///p" and "file://localhost/p"; false for any
  // other scheme or host, a damaged escape, an escaped NUL or an empty path.
  virtual bool16 URIToFile(const URI& uri, FVFile& out) = 0;

 protected:
  ~IURIUtils() = default;
};

namespace host {

// The utility's conversions, for the host's own use.
std::optional<std::string> FileToURIText(const FVFile& file);
std::optional<FVFile> URITextToFile(const std::string& text);

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_URIUTILS_H_
