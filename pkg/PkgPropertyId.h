// Property keys of packages and entries, and the access the ZIP record
// layer needs to the zip-level ones.
//
// Keys 0, 1, 2 and 1000 mirror fields of the ZIP records: the record layer
// fills them (as loaded, not as changes) when it reads an archive and takes
// them back when it writes records. Keys 2000 to 2002 are kept in
// "META-INF/pkgproperties.xml".
#ifndef PKG_PKGPROPERTYID_H_
#define PKG_PKGPROPERTYID_H_

#include <cstdint>
#include <string>

namespace pkg {

enum PkgPropertyId : uint32_t {
  PkgPropDosDate = 0,         // entries: 4 hex digits of the DOS date word, low byte first
  PkgPropDosTime = 1,         // entries: the same for the DOS time word
  PkgPropTypeCreator = 2,     // entries: 16 hex digits of the 8 "ZPIT" value bytes
  PkgPropZipComment = 1000,   // "/": the archive comment
  PkgPropDateTime = 2000,     // entries, XML-kept: "datetime"
  PkgPropMacType = 2001,      // entries, XML-kept: "mac_type"
  PkgPropMacCreator = 2002,   // entries, XML-kept: "mac_creator"
};

// The package path of the package itself.
inline constexpr const char* kPkgRootPath = "/";

// What the record layer reads and writes of a package's properties: the
// zip-level keys. An absent value reads as empty text. Refusals (such as
// keys 0 to 2 for the path "/") are PackageException kErrBadArgument.
class IPkgZipProperties {
 public:
  virtual std::string GetZipProperty(const std::string& path, uint32_t key, bool* dirty) = 0;
  // loading: the value comes from the archive, not from a caller's change.
  virtual void SetZipProperty(const std::string& path, uint32_t key, const std::string& text,
                              bool loading) = 0;

 protected:
  ~IPkgZipProperties() = default;
};

}  // namespace pkg

#endif  // PKG_PKGPROPERTYID_H_
