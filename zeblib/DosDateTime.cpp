/*
 * Converts between 64-bit file times and packed 16-bit date and time words by way of the
 * platform's calendar calls. The converters set their outputs to 0 before anything can fail, so a
 * caller that ignores the result sees zeros, not stale values.
 */
#include "zeblib/DosDateTime.h"

#include "platform/win/WinCalls.h"

namespace zeblib {

namespace {

// The year field has seven bits.
constexpr uint16_t kFirstDosYear = 1980;
// Seven bits hold 0 to 127, and 1980 + 127 = 2107.
constexpr uint16_t kLastDosYear = 2107;

}  // namespace

bool FileTimeToDosDateTime(uint64_t fileTime, uint16_t& date, uint16_t& time) {
  date = 0;
  time = 0;
  uint64_t local = 0;
  win::SystemTime st;
  if (!win::FileTimeToLocalFileTime(fileTime, local) || !win::FileTimeToSystemTime(local, st)) return false;
  // A year outside the range would spill out of its seven bits once shifted.
  if (st.year < kFirstDosYear || st.year > kLastDosYear || st.month < 1 || st.month > 12 || st.hour >= 24 ||
      st.minute >= 60 || st.second >= 60) {
    return false;
  }
  // 15 March 2024 packs as 44 * 512 + 3 * 32 + 15 = 22639.
  date = static_cast<uint16_t>(((st.year - kFirstDosYear) << 9) | (st.month << 5) | st.day);
  // Halving drops odd seconds: 13:45:31 reads back as 13:45:30.
  time = static_cast<uint16_t>((st.hour << 11) | (st.minute << 5) | (st.second / 2));
  return true;
}

DosDateTime FileTimeToDosDateTimeOrNow(uint64_t fileTime) {
  DosDateTime result;
  if (fileTime == 0) {
    GetCurrentDosDateTime(result.date, result.time);
  } else {
    // The result can be dropped because failure leaves both words 0.
    FileTimeToDosDateTime(fileTime, result.date, result.time);
  }
  return result;
}

void GetCurrentDosDateTime(uint16_t& date, uint16_t& time) {
  date = 0;
  time = 0;
  win::SystemTime now;
  win::GetLocalTime(now);
  uint64_t local = 0;
  uint16_t d = 0;
  uint16_t t = 0;
  // Already local: encoded as it stands, without a time-zone change.
  if (win::SystemTimeToFileTime(now, local) && win::FileTimeToDosDateTime(local, d, t)) {
    date = d;
    time = t;
  }
}

bool DosDateTimeToFileTime(uint16_t date, uint16_t time, uint64_t& fileTime) {
  fileTime = 0;
  win::SystemTime st;
  st.year = static_cast<uint16_t>(kFirstDosYear + (date >> 9));
  st.month = (date >> 5) & 0x0F;
  st.day = date & 0x1F;
  st.hour = time >> 11;
  st.minute = (time >> 5) & 0x3F;
  st.second = static_cast<uint16_t>(2 * (time & 0x1F));
  // The masks let through month 0 or 13 to 15, hours to 31, minutes to 63 and seconds to 62.
  if (st.month < 1 || st.month > 12 || st.hour >= 24 || st.minute >= 60 || st.second >= 60) return false;
  uint64_t local = 0;
  uint64_t utc = 0;
  // The calendar conversion refuses the rest, day 0 among them.
  if (!win::SystemTimeToFileTime(st, local) || !win::LocalFileTimeToFileTime(local, utc)) return false;
  fileTime = utc;
  return true;
}

}  // namespace zeblib
