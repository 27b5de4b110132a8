// Rebuilding an entry's extra block for writing, shared by central and local
// headers: the ZIP64 field when the entry needs one, the type-and-creator
// field from its property, every other field unchanged.
#ifndef PKG_ZIP_ZPEXTRABLOCK_H_
#define PKG_ZIP_ZPEXTRABLOCK_H_

#include <cstddef>
#include <string>
#include <vector>

#include "pkg/PkgPropertyId.h"
#include "pkg/zip/ZpRecords.h"

namespace pkg::zip {

// Takes an entry's date and time words from properties 0 and 1 when they are
// set, and returns property 2 (the type-and-creator text). The name "/" is
// kErrBadArgument; an empty name has no properties.
std::string ZpTakeEntryProperties(const std::string& name, IPkgZipProperties& props,
                                  uint16_t* mod_date, uint16_t* mod_time);

// The field for a type-and-creator property text (16 hex digits); digits
// that are missing leave zero bytes.
ZpTypeCreatorExtra ZpTypeCreatorFromHex(const std::string& hex);

// The block to write: each ZIP64 field is replaced by *zip64 (kept once, in
// its place; put first when the block has none) or dropped when zip64 is
// null; each type-and-creator field is replaced by one from type_creator_hex,
// or dropped when that is empty, and one is appended when the block had none;
// other fields are copied. *zip64_position gets the offset of the ZIP64 field
// within the result. A result over 65535 bytes is kErrBadArgument.
std::vector<uint8_t> ZpRebuildExtraBlock(const std::vector<uint8_t>& block,
                                         const ZpZip64ExtraHeader* zip64,
                                         const std::string& type_creator_hex,
                                         size_t* zip64_position);

}  // namespace pkg::zip

#endif  // PKG_ZIP_ZPEXTRABLOCK_H_
