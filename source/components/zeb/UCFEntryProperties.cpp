#include "source/components/zeb/UCFEntryProperties.h"

#include <array>
#include <cstdio>

#include "pkg/PkgHexStrings.h"
#include "pkg/PkgPropertyId.h"
#include "platform/host/Files.h"

namespace zeb {
namespace {

constexpr int32_t kFirstDosYear = 1980;
constexpr int32_t kLastDosYear = 2107;  // the date word keeps 7 bits of year

const pkg::IPkgHexStrings& Hex() { return *pkg::BasePkgHexStrings::GetInstance(); }

void PutBigEndian(uint32_t value, uint8_t* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

uint32_t GetBigEndian(const uint8_t* in) {
  return static_cast<uint32_t>(in[0]) << 24 | static_cast<uint32_t>(in[1]) << 16 |
         static_cast<uint32_t>(in[2]) << 8 | in[3];
}

// The hex reader takes any character; only the library's own form (upper
// case digits, the exact length) is trusted.
bool IsHexOfLength(const std::string& text, size_t digits) {
  if (text.size() != digits) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// Codes of `count` bytes, four bytes each, big-endian; false unless the
// text is exactly that.
bool DecodeCodes(const std::string& text, uint32_t* codes, size_t count) {
  std::array<uint8_t, 8> bytes{};
  size_t size = count * 4;
  if (!IsHexOfLength(text, size * 2)) return false;
  Hex().HexToBytes(text, bytes.data(), &size);
  if (size != count * 4) return false;
  for (size_t i = 0; i < count; ++i) codes[i] = GetBigEndian(bytes.data() + 4 * i);
  return true;
}

std::string EncodeCodes(const uint32_t* codes, size_t count) {
  std::array<uint8_t, 8> bytes{};
  for (size_t i = 0; i < count; ++i) PutBigEndian(codes[i], bytes.data() + 4 * i);
  return Hex().BytesToHex(bytes.data(), count * 4);
}

uint64_t TimeOf(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                int32_t second, bool utc) {
  FVTime time;
  const bool set = utc ? time.SetTimeUTC(year, month, day, hour, minute, second)
                       : time.SetTime(year, month, day, hour, minute, second);
  return set ? time.GetFileTime() : 0;
}

}  // namespace

void WriteZipEntryProperties(pkg::IPkgFile& file, const UCFProperties& properties) {
  if (properties.type != 0 && properties.creator != 0) {
    const uint32_t codes[2] = {properties.type, properties.creator};
    file.SetProperty(pkg::PkgPropTypeCreator, EncodeCodes(codes, 2));
  }
  if (properties.time == 0) return;
  int32_t y, m, d, h, min, s;
  FVTime(properties.time).GetTime(y, m, d, h, min, s);
  if (y < kFirstDosYear || y > kLastDosYear || m < 1 || m > 12 || h >= 24 || min >= 60 || s >= 60) {
    return;
  }
  const auto date = static_cast<uint16_t>((y - kFirstDosYear) * 512 + m * 32 + d);
  const auto time = static_cast<uint16_t>(h * 2048 + min * 32 + s / 2);
  file.SetProperty(pkg::PkgPropDosDate, Hex().UInt16ToHex(date));
  file.SetProperty(pkg::PkgPropDosTime, Hex().UInt16ToHex(time));
}

void ReadZipEntryProperties(const pkg::IPkgFile& file, UCFProperties& out) {
  uint32_t codes[2] = {0, 0};
  if (DecodeCodes(file.GetProperty(pkg::PkgPropTypeCreator), codes, 2)) {
    out.type = codes[0];
    out.creator = codes[1];
  }
  const std::string dateText = file.GetProperty(pkg::PkgPropDosDate);
  const std::string timeText = file.GetProperty(pkg::PkgPropDosTime);
  if (dateText.empty() && timeText.empty()) return;
  uint16_t date = 0;
  uint16_t time = 0;
  Hex().HexToUInt16(dateText, &date);
  Hex().HexToUInt16(timeText, &time);
  out.time = TimeOf(kFirstDosYear + date / 512, (date / 32) % 16, date % 32, time / 2048,
                    (time / 32) % 64, 2 * (time % 32), /*utc=*/false);
}

void WriteXmlEntryProperties(pkg::IPkgFile& file, const UCFProperties& properties) {
  if (properties.type != 0) file.SetProperty(pkg::PkgPropMacType, EncodeCodes(&properties.type, 1));
  if (properties.creator != 0) {
    file.SetProperty(pkg::PkgPropMacCreator, EncodeCodes(&properties.creator, 1));
  }
  if (properties.time != 0) file.SetProperty(pkg::PkgPropDateTime, UCFDateTimeText(properties.time));
}

void ReadXmlEntryProperties(const pkg::IPkgFile& file, UCFProperties& out) {
  DecodeCodes(file.GetProperty(pkg::PkgPropMacType), &out.type, 1);
  DecodeCodes(file.GetProperty(pkg::PkgPropMacCreator), &out.creator, 1);
  out.time = UCFDateTimeFromText(file.GetProperty(pkg::PkgPropDateTime));
}

std::string UCFDateTimeText(uint64_t time) {
  int32_t y, m, d, h, min, s;
  FVTime(time).GetTimeUTC(y, m, d, h, min, s);
  char text[40];
  std::snprintf(text, sizeof text, "%d-%02d-%02dT%02d:%02d:%02dZ", y, m, d, h, min, s);
  return text;
}

uint64_t UCFDateTimeFromText(const std::string& text) {
  if (text.empty()) return 0;
  int32_t fields[6] = {0, 0, 0, 0, 0, 0};
  size_t at = 0;
  for (int32_t& field : fields) {
    if (&field != fields) {
      if (at >= text.size()) break;
      ++at;  // the separator, whatever it is
    }
    const size_t start = at;
    int64_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      if (value < 1000000) value = value * 10 + (text[at] - '0');
      ++at;
    }
    if (at == start) break;
    field = static_cast<int32_t>(value);
  }
  return TimeOf(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], /*utc=*/true);
}

}  // namespace zeb
