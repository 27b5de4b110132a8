#include "zeblib/UcfText.h"

#include "platform/win/WinCalls.h"
#include "zeblib/DosDateTime.h"

namespace zeblib {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// 1980-01-01 00:00:00 and 2107-12-31 23:59:58, the ends of what DOS can hold.
constexpr uint16_t kFirstDosDate = (1 << 5) | 1;
constexpr uint16_t kFirstDosTime = 0;
constexpr uint16_t kLastDosDate = (127 << 9) | (12 << 5) | 31;
constexpr uint16_t kLastDosTime = (23 << 11) | (59 << 5) | 29;
constexpr uint16_t kLastDosYear = 2107;

std::string HexDigits(uint32_t value, int digits) {
  std::string text(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 0xF];
  return text;
}

uint32_t ReadHex(const std::string& text, size_t digits, const char* lengthMessage) {
  if (text.size() < digits) throw std::string(lengthMessage);
  uint32_t value = 0;
  for (size_t i = 0; i < digits; ++i) value = (value << 4) | HexDigitValue(text[i]);
  return value;
}

// A 16-bit word written low byte first.
std::string WordToLowFirstHex(uint16_t word) {
  return UInt8ToHexString(static_cast<uint8_t>(word & 0xFF)) + UInt8ToHexString(static_cast<uint8_t>(word >> 8));
}

bool LowFirstHexToWord(const std::string& text, uint16_t& word) {
  if (text.size() < 4) return false;
  try {
    const uint8_t low = HexStringToUInt8(text.substr(0, 2));
    const uint8_t high = HexStringToUInt8(text.substr(2, 2));
    word = static_cast<uint16_t>((high << 8) | low);
    return true;
  } catch (const std::string&) {
    return false;
  }
}

}  // namespace

std::string UInt8ToHexString(uint8_t value) { return HexDigits(value, 2); }
std::string UInt16ToHexString(uint16_t value) { return HexDigits(value, 4); }
std::string UInt32ToHexString(uint32_t value) { return HexDigits(value, 8); }

uint8_t HexStringToUInt8(const std::string& text) {
  return static_cast<uint8_t>(ReadHex(text, 2, "HexStringToUInt8 wrong length"));
}

uint16_t HexStringToUInt16(const std::string& text) {
  return static_cast<uint16_t>(ReadHex(text, 4, "HexStringToUInt16 wrong length"));
}

uint32_t HexStringToUInt32(const std::string& text) { return ReadHex(text, 8, "HexStringToUInt32 wrong length"); }

uint8_t HexDigitValue(char digit) {
  if (digit >= '0' && digit <= '9') return static_cast<uint8_t>(digit - '0');
  if (digit >= 'A' && digit <= 'F') return static_cast<uint8_t>(digit - 'A' + 10);
  throw std::string("wrong hex character");
}

bool FileTimeToDosTimeHex(uint64_t fileTime, std::string& dateText, std::string& timeText) {
  uint16_t date = 0;
  uint16_t time = 0;
  if (!FileTimeToDosDateTime(fileTime, date, time)) return false;
  dateText = WordToLowFirstHex(date);
  timeText = WordToLowFirstHex(time);
  return true;
}

void FileTimeToClampedDosTimeHex(uint64_t fileTime, std::string& dateText, std::string& timeText) {
  if (FileTimeToDosTimeHex(fileTime, dateText, timeText)) return;
  win::SystemTime local;
  // Only times too large for the calendar fail to convert, so they are late too.
  const bool late = fileTime != 0 && (!win::FileTimeToLocalSystemTime(fileTime, local) || local.year > kLastDosYear);
  dateText = WordToLowFirstHex(late ? kLastDosDate : kFirstDosDate);
  timeText = WordToLowFirstHex(late ? kLastDosTime : kFirstDosTime);
}

bool DosTimeHexToFileTime(const std::string& dateText, const std::string& timeText, uint64_t& fileTime) {
  uint16_t date = 0;
  uint16_t time = 0;
  if (!LowFirstHexToWord(dateText, date) || !LowFirstHexToWord(timeText, time)) return false;
  return DosDateTimeToFileTime(date, time, fileTime);
}

std::string UInt32PairToHexString(uint32_t type, uint32_t creator) {
  return UInt32ToHexString(type) + UInt32ToHexString(creator);
}

bool HexStringToUInt32Pair(uint32_t& type, uint32_t& creator, const std::string& text) {
  if (text.size() < 16) return false;
  try {
    const uint32_t t = HexStringToUInt32(text.substr(0, 8));
    const uint32_t c = HexStringToUInt32(text.substr(8, 8));
    type = t;
    creator = c;
    return true;
  } catch (const std::string&) {
    return false;
  }
}

}  // namespace zeblib
