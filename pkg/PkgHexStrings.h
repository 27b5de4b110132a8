// Hexadecimal text for the bytes and integers kept in package properties
// (DOS dates and times, Macintosh type and creator bytes).
//
// Digits are upper case, each byte high nibble first. Integers are written
// least significant byte first (0x5A21 as 16 bits is "215A"), the order the
// stored properties use. Reading accepts any character without complaint:
// a character below 'A' counts as c - '0', any other as c - 'A' + 10, so only
// upper-case digits give the expected values.
//
// The converter has no state; one process-wide instance serves everyone
// through BasePkgHexStrings::GetInstance().
#ifndef PKG_PKGHEXSTRINGS_H_
#define PKG_PKGHEXSTRINGS_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pkg {

class IPkgHexStrings {
 public:
  virtual std::string BytesToHex(const uint8_t* bytes, size_t count) const = 0;
  // Returns the number of bytes the text holds (its length up to the first
  // NUL, halved). With a destination, fills min(that, *count) bytes and sets
  // *count to the number filled.
  virtual size_t HexToBytes(const std::string& text, uint8_t* dest, size_t* count) const = 0;

  virtual std::string UInt64ToHex(uint64_t value) const = 0;
  virtual std::string UInt64ToHex(const uint64_t* value) const = 0;
  virtual std::string UInt32ToHex(uint32_t value) const = 0;
  virtual std::string UInt32ToHex(const uint32_t* value) const = 0;
  virtual std::string UInt16ToHex(uint16_t value) const = 0;
  virtual std::string UInt16ToHex(const uint16_t* value) const = 0;
  virtual std::string UInt8ToHex(uint8_t value) const = 0;
  virtual std::string UInt8ToHex(const uint8_t* value) const = 0;

  // Set *dest from the first pairs of digits, least significant byte first;
  // missing pairs leave zero bytes, a trailing odd digit is ignored.
  virtual uint64_t HexToUInt64(const std::string& text, uint64_t* dest) const = 0;
  virtual uint64_t HexToUInt64(const char* text, uint64_t* dest) const = 0;
  virtual uint32_t HexToUInt32(const std::string& text, uint32_t* dest) const = 0;
  virtual uint32_t HexToUInt32(const char* text, uint32_t* dest) const = 0;
  virtual uint16_t HexToUInt16(const std::string& text, uint16_t* dest) const = 0;
  virtual uint16_t HexToUInt16(const char* text, uint16_t* dest) const = 0;
  virtual uint8_t HexToUInt8(const std::string& text, uint8_t* dest) const = 0;
  virtual uint8_t HexToUInt8(const char* text, uint8_t* dest) const = 0;

  virtual ~IPkgHexStrings() = default;
};

class BasePkgHexStrings : public IPkgHexStrings {
 public:
  // The process-wide converter, made on first use under the hex-string lock.
  static BasePkgHexStrings* GetInstance();

  BasePkgHexStrings() = default;
  ~BasePkgHexStrings() override;

  std::string BytesToHex(const uint8_t* bytes, size_t count) const override;
  size_t HexToBytes(const std::string& text, uint8_t* dest, size_t* count) const override;

  std::string UInt64ToHex(uint64_t value) const override;
  std::string UInt64ToHex(const uint64_t* value) const override;
  std::string UInt32ToHex(uint32_t value) const override;
  std::string UInt32ToHex(const uint32_t* value) const override;
  std::string UInt16ToHex(uint16_t value) const override;
  std::string UInt16ToHex(const uint16_t* value) const override;
  std::string UInt8ToHex(uint8_t value) const override;
  std::string UInt8ToHex(const uint8_t* value) const override;

  uint64_t HexToUInt64(const std::string& text, uint64_t* dest) const override;
  uint64_t HexToUInt64(const char* text, uint64_t* dest) const override;
  uint32_t HexToUInt32(const std::string& text, uint32_t* dest) const override;
  uint32_t HexToUInt32(const char* text, uint32_t* dest) const override;
  uint16_t HexToUInt16(const std::string& text, uint16_t* dest) const override;
  uint16_t HexToUInt16(const char* text, uint16_t* dest) const override;
  uint8_t HexToUInt8(const std::string& text, uint8_t* dest) const override;
  uint8_t HexToUInt8(const char* text, uint8_t* dest) const override;

 private:
  static std::atomic<BasePkgHexStrings*> instance_;
};

}  // namespace pkg

#endif  // PKG_PKGHEXSTRINGS_H_
