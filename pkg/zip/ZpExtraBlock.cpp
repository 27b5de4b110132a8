#include "pkg/zip/ZpExtraBlock.h"

#include "pkg/PackageException.h"
#include "pkg/PkgHexStrings.h"

namespace pkg::zip {

std::string ZpTakeEntryProperties(const std::string& name, IPkgZipProperties& props,
                                  uint16_t* mod_date, uint16_t* mod_time) {
  if (name.empty()) return "";
  if (name == kPkgRootPath) ThrowPackageError(kErrBadArgument);
  const IPkgHexStrings& hex = *BasePkgHexStrings::GetInstance();
  std::string date = props.GetZipProperty(name, PkgPropDosDate, nullptr);
  if (!date.empty()) hex.HexToUInt16(date, mod_date);
  std::string time = props.GetZipProperty(name, PkgPropDosTime, nullptr);
  if (!time.empty()) hex.HexToUInt16(time, mod_time);
  return props.GetZipProperty(name, PkgPropTypeCreator, nullptr);
}

ZpTypeCreatorExtra ZpTypeCreatorFromHex(const std::string& hex) {
  ZpTypeCreatorExtra field;  // value zeroed: a short text must not leave stale bytes
  size_t count = sizeof field.value;
  BasePkgHexStrings::GetInstance()->HexToBytes(hex, field.value, &count);
  return field;
}

std::vector<uint8_t> ZpRebuildExtraBlock(const std::vector<uint8_t>& block,
                                         const ZpZip64ExtraHeader* zip64,
                                         const std::string& type_creator_hex,
                                         size_t* zip64_position) {
  bool block_has_zip64 = false;
  ZpForEachExtraField(block, [&](const ZpExtraField& f) {
    if (f.id == kZpZip64ExtraId) block_has_zip64 = true;
  });

  std::vector<uint8_t> out;
  out.reserve(block.size() + kZpLocalZip64FieldSize + 8 + kZpTypeCreatorFieldSize);
  bool zip64_written = false;
  auto write_zip64 = [&] {
    if (zip64 == nullptr || zip64_written) return;
    if (zip64_position != nullptr) *zip64_position = out.size();
    zip64->AppendTo(out);
    zip64_written = true;
  };
  if (!block_has_zip64) write_zip64();

  bool type_creator_seen = false;
  ZpForEachExtraField(block, [&](const ZpExtraField& f) {
    if (f.id == kZpZip64ExtraId) {
      write_zip64();
    } else if (ZpTypeCreatorExtra::Matches(f.id, f.data, f.size)) {
      if (!type_creator_hex.empty() && !type_creator_seen) {
        ZpTypeCreatorFromHex(type_creator_hex).AppendTo(out);
      }
      type_creator_seen = true;
    } else {
      const uint8_t* start = block.data() + f.offset;
      out.insert(out.end(), start, start + kZpExtraFieldHeaderSize + f.size);
    }
  });
  if (!type_creator_hex.empty() && !type_creator_seen) {
    ZpTypeCreatorFromHex(type_creator_hex).AppendTo(out);
  }
  // The length is a 16-bit field; a longer block would corrupt the directory.
  if (out.size() > kZpMax16) ThrowPackageError(kErrBadArgument);
  return out;
}

}  // namespace pkg::zip
