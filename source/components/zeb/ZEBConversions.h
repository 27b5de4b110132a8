// Conversions between the host's types and the foundation library's, in
// one place.
//
// Strings are copied as UTF-16. Host and library URIs meet as UTF-8 text;
// files and URIs go through the host's URI utility, so that a file always
// gives the URI text the host gives it. Nothing here throws: what cannot be
// converted answers false.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBCONVERSIONS_H_
#define SOURCE_COMPONENTS_ZEB_ZEBCONVERSIONS_H_

#include <cstdint>
#include <string>

#include "platform/host/Files.h"
#include "platform/host/URI.h"
#include "platform/host/WideString.h"
#include "platform/tqs/TqString.h"
#include "zeblib/URI.h"

namespace zeb {

vendra::tqs::TqString ToTq(const WideString& text);
WideString ToWide(const vendra::tqs::TqString& text);

// False, and `out` unchanged, for a text the library cannot take.
bool ToLib(const URI& uri, zeblib::URI& out);
URI ToHost(const zeblib::URI& uri);

// A number in decimal. The plug-in does not use std::to_string: its
// out-of-line helper would be exported from the module.
std::string DecimalText(int64_t value);

// Through the host URI utility; false without one or for a file or URI it
// does not convert. `out` is unchanged then.
bool FileToURI(const FVFile& file, URI& out);
bool URIToFile(const URI& uri, FVFile& out);

}  // namespace zeb

#endif  // SOURCE_COMPONENTS_ZEB_ZEBCONVERSIONS_H_
