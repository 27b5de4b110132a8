/*
 * Fixes the hex text that integers and byte arrays turn into, and how that text is read back.
 * Integers are written low byte first while arrays keep their stored order, so the two forms are
 * not interchangeable for a value. Reading is lenient: it works on whole pairs and raises no error
 * for short, odd or overlong text.
 */
#include "pkg/PkgHexStrings.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pkg {
namespace {

const IPkgHexStrings& Hex() { return *BasePkgHexStrings::GetInstance(); }

TEST(PkgHexStringsTest, IntegersAreWrittenLeastSignificantByteFirst) {
  EXPECT_EQ(Hex().UInt16ToHex(uint16_t{0x5A21}), "215A");
  EXPECT_EQ(Hex().UInt32ToHex(uint32_t{0x0000000A}), "0A000000");
  EXPECT_EQ(Hex().UInt32ToHex(uint32_t{0x12345678}), "78563412");
  EXPECT_EQ(Hex().UInt64ToHex(uint64_t{1}), "0100000000000000");
  EXPECT_EQ(Hex().UInt8ToHex(uint8_t{0xAB}), "AB");
  uint16_t v16 = 0xBEEF;
  uint64_t v64 = 0x0123456789ABCDEFull;
  EXPECT_EQ(Hex().UInt16ToHex(&v16), "EFBE");
  EXPECT_EQ(Hex().UInt64ToHex(&v64), "EFCDAB8967452301");
}

TEST(PkgHexStringsTest, ReadingIntegers) {
  struct Case {
    // Text shorter than the integer fills the low bytes and leaves the rest zero. The 0x2A read
    // from "0a" equals 0x61 - 0x37, the upper-case digit rule applied to 'a', so callers must
    // supply upper case.
    const char* text;
    uint64_t as64;
    uint32_t as32;
    uint16_t as16;
    uint8_t as8;
  } cases[] = {
      {"215A", 0x5A21, 0x5A21, 0x5A21, 0x21},
      {"215A00", 0x5A21, 0x5A21, 0x5A21, 0x21},  // extra pairs beyond N/8 are ignored
      {"2", 0, 0, 0, 0},                          // shorter than a pair
      {"", 0, 0, 0, 0},
      {"ABC", 0xAB, 0xAB, 0xAB, 0xAB},  // trailing odd digit ignored
      {"0102030405060708090A", 0x0807060504030201ull, 0x04030201, 0x0201, 0x01},
      {"0a", 0x2A, 0x2A, 0x2A, 0x2A},  // lower case is not refused, it reads wrongly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // 99 is in none of the expected results, so a target left unwritten would show, even for empty
    // text.
    uint64_t d64 = 99;
    uint32_t d32 = 99;
    uint16_t d16 = 99;
    uint8_t d8 = 99;
    EXPECT_EQ(Hex().HexToUInt64(std::string(c.text), &d64), c.as64);
    EXPECT_EQ(d64, c.as64);
    EXPECT_EQ(Hex().HexToUInt32(c.text, &d32), c.as32);
    EXPECT_EQ(Hex().HexToUInt16(std::string(c.text), &d16), c.as16);
    EXPECT_EQ(Hex().HexToUInt8(c.text, &d8), c.as8);
    EXPECT_EQ(d8, c.as8);
  }
}

TEST(PkgHexStringsTest, BytesInStoredOrder) {
  const uint8_t bytes[] = {'T', 'E', 'X', 'T', 'C', 'O', 'D', 'E', 0x00, 0xFF};
  EXPECT_EQ(Hex().BytesToHex(bytes, 8), "54455854434F4445");
  EXPECT_EQ(Hex().BytesToHex(bytes + 8, 2), "00FF");
  EXPECT_EQ(Hex().BytesToHex(bytes, 0), "");

  // Without a buffer the call only counts whole pairs: seven digits give 3.
  EXPECT_EQ(Hex().HexToBytes("1234567", nullptr, nullptr), 3u);

  uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  // The count goes in as the room available and comes out as the bytes stored, while the return
  // value is the number of pairs in the text. A result of 4 against a count of 2 tells the caller
  // that the output was cut.
  size_t count = 2;
  EXPECT_EQ(Hex().HexToBytes("54455854", out, &count), 4u);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(out[0], 0x54);
  EXPECT_EQ(out[1], 0x45);
  EXPECT_EQ(out[2], 0xEE);  // nothing past the count is touched

  count = 4;
  EXPECT_EQ(Hex().HexToBytes("5445", out, &count), 2u);
  EXPECT_EQ(count, 2u);
  // The text ends at its first NUL.
  count = 4;
  // The literal is split so that the digits after \0 are not read as part of the octal escape.
  EXPECT_EQ(Hex().HexToBytes(std::string("54\0" "455854", 9), out, &count), 1u);
}

TEST(PkgHexStringsTest, RoundTripsRandomValues) {
  std::mt19937_64 rng(42);
  for (int i = 0; i < 1000; ++i) {
    uint64_t v = rng();
    uint64_t d64;
    uint32_t d32;
    uint16_t d16;
    EXPECT_EQ(Hex().HexToUInt64(Hex().UInt64ToHex(v), &d64), v);
    EXPECT_EQ(Hex().HexToUInt32(Hex().UInt32ToHex(static_cast<uint32_t>(v)), &d32), static_cast<uint32_t>(v));
    EXPECT_EQ(Hex().HexToUInt16(Hex().UInt16ToHex(static_cast<uint16_t>(v)), &d16), static_cast<uint16_t>(v));

    std::vector<uint8_t> bytes(v % 20);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    std::string text = Hex().BytesToHex(bytes.data(), bytes.size());
    // The spare byte keeps the buffer non-empty even when v % 20 is 0, and the returned count must
    // then trim it off.
    std::vector<uint8_t> back(bytes.size() + 1, 0);
    size_t count = back.size();
    EXPECT_EQ(Hex().HexToBytes(text, back.data(), &count), bytes.size());
    back.resize(count);
    EXPECT_EQ(back, bytes);
  }
}

}  // namespace
}  // namespace pkg
