// UTF-8 to UTF-16 conversion for paths handed to the platform.
#ifndef PKG_UTF8TOWIDE_H_
#define PKG_UTF8TOWIDE_H_

#include <string>

namespace pkg {

// Strict conversion: malformed, overlong or surrogate sequences and values
// above U+10FFFF raise PackageException kErrBadArgument.
std::u16string Utf8ToWide(const std::string& utf8);

// The path as the platform's file calls take it: valid UTF-8 without NUL
// bytes (kErrBadArgument otherwise). On this platform that is the UTF-8 text.
std::string NativePath(const std::string& utf8);

}  // namespace pkg

#endif  // PKG_UTF8TOWIDE_H_
