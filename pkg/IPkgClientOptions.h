// Options a caller may give a package when it is made.
//
// The package asks GetOption(id); without an options object every option is
// 0. Ids in use: kPkgOptDataDescriptor and kPkgOptCrcPolicy (entry streams,
// ZipPkgStream.h) and kPkgOptConformance (the "mimetype" rule, ZipPackage.h).
// The package does not own the object; it must outlive the package.
#ifndef PKG_IPKGCLIENTOPTIONS_H_
#define PKG_IPKGCLIENTOPTIONS_H_

#include <cstdint>

namespace pkg {

enum PkgClientOptionId : uint32_t {
  // kPkgDescriptorAlways, kPkgDescriptorNever, or any other value: a data
  // descriptor only when the update target cannot seek.
  kPkgOptDataDescriptor = 0,
  // kPkgCrcDefault or kPkgCrcInHeader: on a target that cannot seek the
  // local header gets the entry's own CRC-32; kPkgCrcZeroed: the record's
  // CRC-32 is zeroed when the stream closes.
  kPkgOptCrcPolicy = 1,
  // Bit 0: repair and enforce the "mimetype" rule; bit 1: a package that
  // breaks it fails to open.
  kPkgOptConformance = 100,
};

// Values of kPkgOptDataDescriptor.
constexpr uint32_t kPkgDescriptorAlways = 2;
constexpr uint32_t kPkgDescriptorNever = 3;

// Values of kPkgOptCrcPolicy.
constexpr uint32_t kPkgCrcDefault = 0;
constexpr uint32_t kPkgCrcInHeader = 4;
constexpr uint32_t kPkgCrcZeroed = 5;

constexpr uint32_t kPkgConformRepair = 1;
constexpr uint32_t kPkgConformFail = 2;

class IPkgClientOptions {
 public:
  virtual ~IPkgClientOptions() = default;
  virtual uint32_t GetOption(uint32_t id) const = 0;
};

}  // namespace pkg

#endif  // PKG_IPKGCLIENTOPTIONS_H_
