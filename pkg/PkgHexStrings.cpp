/*
 * Converts bytes and integers to upper-case hexadecimal text and back. Integer writers share
 * UIntToHex and integer readers share HexToUInt, each given the width in bytes, so the overloads
 * differ only in width and in how the argument is passed. The converter keeps no data of its own;
 * the only shared state is the pointer to the lazily made instance.
 */
#include "pkg/PkgHexStrings.h"

#include <string.h>

#include "pkg/PkgMutualExclusion.h"

namespace pkg {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

uint8_t DigitValue(char c) {
  auto code = static_cast<unsigned char>(c);
  // 'A' is 65, so 'F' (70) gives 15, and '7' (55) gives 7. No range check is made.
  return static_cast<uint8_t>(code < 'A' ? code - 48 : code - 55);
}

void AppendByte(std::string& out, uint8_t byte) {
  out.push_back(kDigits[byte >> 4]);
  out.push_back(kDigits[byte & 0x0F]);
}

// Least significant byte first, whatever the host's byte order.
std::string UIntToHex(uint64_t value, int bytes) {
  // The shift takes the lowest byte first: 0x0102 written as 4 bytes gives "02010000".
  std::string out;
  out.reserve(static_cast<size_t>(bytes) * 2);
  for (int i = 0; i < bytes; ++i) AppendByte(out, static_cast<uint8_t>(value >> (8 * i)));
  return out;
}

uint64_t HexToUInt(const char* text, size_t length, int bytes) {
  uint64_t value = 0;
  size_t pairs = length / 2;
  // Digits beyond the width are ignored, which also keeps the shift below at 56 or less.
  if (pairs > static_cast<size_t>(bytes)) pairs = static_cast<size_t>(bytes);
  for (size_t i = 0; i < pairs; ++i) {
    auto byte = static_cast<uint8_t>((DigitValue(text[2 * i]) << 4) | DigitValue(text[2 * i + 1]));
    // Pair i lands in byte i: "215A" gives 0x21, then 0x5A shifted by 8, together 0x5A21.
    value |= static_cast<uint64_t>(byte) << (8 * i);
  }
  return value;
}

}  // namespace

std::atomic<BasePkgHexStrings*> BasePkgHexStrings::instance_{nullptr};

BasePkgHexStrings* BasePkgHexStrings::GetInstance() {
  // The lock is taken only while the slot is still empty; later calls just load the pointer.
  return PkgLazyInstance(instance_, PkgMutualExclusion::ForHexStrings(),
                         [] { return new BasePkgHexStrings(); });
}

BasePkgHexStrings::~BasePkgHexStrings() {
  BasePkgHexStrings* self = this;
  // Empties the slot only if it points to this object, so destroying a converter made directly
  // leaves the shared instance in place.
  instance_.compare_exchange_strong(self, nullptr);
}

std::string BasePkgHexStrings::BytesToHex(const uint8_t* bytes, size_t count) const {
  std::string out;
  out.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) AppendByte(out, bytes[i]);
  return out;
}

size_t BasePkgHexStrings::HexToBytes(const std::string& text, uint8_t* dest, size_t* count) const {
  size_t n = strlen(text.c_str()) / 2;
  // Without a destination or a count the call only asks for the size.
  if (dest == nullptr || count == nullptr) return n;
  size_t m = n < *count ? n : *count;
  for (size_t i = 0; i < m; ++i) {
    dest[i] = static_cast<uint8_t>((DigitValue(text[2 * i]) << 4) | DigitValue(text[2 * i + 1]));
  }
  *count = m;
  // The full size is returned even when less was filled: "0A0B0C" with *count 2 fills two bytes
  // and returns 3, which tells the caller the buffer was short.
  return n;
}

std::string BasePkgHexStrings::UInt64ToHex(uint64_t value) const { return UIntToHex(value, 8); }
std::string BasePkgHexStrings::UInt64ToHex(const uint64_t* value) const { return UIntToHex(*value, 8); }
std::string BasePkgHexStrings::UInt32ToHex(uint32_t value) const { return UIntToHex(value, 4); }
std::string BasePkgHexStrings::UInt32ToHex(const uint32_t* value) const { return UIntToHex(*value, 4); }
std::string BasePkgHexStrings::UInt16ToHex(uint16_t value) const { return UIntToHex(value, 2); }
std::string BasePkgHexStrings::UInt16ToHex(const uint16_t* value) const { return UIntToHex(*value, 2); }
std::string BasePkgHexStrings::UInt8ToHex(uint8_t value) const { return UIntToHex(value, 1); }
std::string BasePkgHexStrings::UInt8ToHex(const uint8_t* value) const { return UIntToHex(*value, 1); }

// The readers for std::string measure with strlen, so an embedded NUL ends the text just as it
// does for the char pointer forms.
uint64_t BasePkgHexStrings::HexToUInt64(const std::string& text, uint64_t* dest) const {
  return *dest = HexToUInt(text.c_str(), strlen(text.c_str()), 8);
}
uint64_t BasePkgHexStrings::HexToUInt64(const char* text, uint64_t* dest) const {
  return *dest = HexToUInt(text, strlen(text), 8);
}
uint32_t BasePkgHexStrings::HexToUInt32(const std::string& text, uint32_t* dest) const {
  return *dest = static_cast<uint32_t>(HexToUInt(text.c_str(), strlen(text.c_str()), 4));
}
uint32_t BasePkgHexStrings::HexToUInt32(const char* text, uint32_t* dest) const {
  return *dest = static_cast<uint32_t>(HexToUInt(text, strlen(text), 4));
}
uint16_t BasePkgHexStrings::HexToUInt16(const std::string& text, uint16_t* dest) const {
  return *dest = static_cast<uint16_t>(HexToUInt(text.c_str(), strlen(text.c_str()), 2));
}
uint16_t BasePkgHexStrings::HexToUInt16(const char* text, uint16_t* dest) const {
  return *dest = static_cast<uint16_t>(HexToUInt(text, strlen(text), 2));
}
uint8_t BasePkgHexStrings::HexToUInt8(const std::string& text, uint8_t* dest) const {
  return *dest = static_cast<uint8_t>(HexToUInt(text.c_str(), strlen(text.c_str()), 1));
}
uint8_t BasePkgHexStrings::HexToUInt8(const char* text, uint8_t* dest) const {
  return *dest = static_cast<uint8_t>(HexToUInt(text, strlen(text), 1));
}

}  // namespace pkg
