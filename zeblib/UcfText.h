// The text forms in which UCF packages keep an entry's DOS date and time and
// its Mac type and creator as entry properties, and the hex digits they are
// written with.
//
// Hex digits are upper case only: a lower-case digit is as wrong as any other
// character. The hex readers throw a std::string naming the fault; the time and
// pair converters catch it and answer false.
//
// The date and time texts are four digits each with the LOW byte first, so the
// DOS date 0x5B9A is "9A5B"; the type and creator text is sixteen digits, the
// type then the creator, each high byte first.
#ifndef ZEBLIB_UCFTEXT_H_
#define ZEBLIB_UCFTEXT_H_

#include <cstdint>
#include <string>

namespace zeblib {

// Two, four or eight upper-case digits, high byte first.
std::string UInt8ToHexString(uint8_t value);
std::string UInt16ToHexString(uint16_t value);
std::string UInt32ToHexString(uint32_t value);

// Read the first 2, 4 or 8 characters (longer texts are accepted). Throw
// "HexStringToUInt8 wrong length" (16, 32 likewise) for a shorter text and
// "wrong hex character" for anything but "0"-"9" and "A"-"F".
uint8_t HexStringToUInt8(const std::string& text);
uint16_t HexStringToUInt16(const std::string& text);
uint32_t HexStringToUInt32(const std::string& text);
// 0-15; throws "wrong hex character".
uint8_t HexDigitValue(char digit);

// The texts of a FILETIME (UTC) as local DOS date and time. False for a time
// DOS cannot hold: before 1980 in local time (0 among them) or after 2107.
bool FileTimeToDosTimeHex(uint64_t fileTime, std::string& dateText, std::string& timeText);
// As above, but a time before 1980 (or 0, unknown) gives 1980-01-01 00:00:00
// and one after 2107 the last time DOS can hold, so an entry never fails to
// be written for its date.
void FileTimeToClampedDosTimeHex(uint64_t fileTime, std::string& dateText, std::string& timeText);
// The reverse, through local time. False, with `fileTime` 0 once the texts
// parse, for a short text, a bad digit, or a field the calendar does not have
// (month 0, day 0, April 31, hour 24, ...).
bool DosTimeHexToFileTime(const std::string& dateText, const std::string& timeText,
                          uint64_t& fileTime);

std::string UInt32PairToHexString(uint32_t type, uint32_t creator);
// False for a text shorter than 16 characters or with a bad digit.
bool HexStringToUInt32Pair(uint32_t& type, uint32_t& creator, const std::string& text);

}  // namespace zeblib

#endif  // ZEBLIB_UCFTEXT_H_
