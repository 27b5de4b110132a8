// MS-DOS dates and times, the timestamps of ZIP entries.
//
// Archives keep local time at two-second resolution:
//   date = (year - 1980) * 512 + month * 32 + day
//   time = hour * 2048 + minute * 32 + second / 2
// The library itself works in FILETIME values (UTC, 100-nanosecond units
// since 1601); these functions convert between the two through local time.
#ifndef ZEBLIB_DOSDATETIME_H_
#define ZEBLIB_DOSDATETIME_H_

#include <cstdint>

namespace zeblib {

struct DosDateTime {
  uint16_t date = 0;
  uint16_t time = 0;
};

// False, with both outputs 0, for a time before 1980 in local time or one that
// does not convert.
bool FileTimeToDosDateTime(uint64_t fileTime, uint16_t& date, uint16_t& time);
// The current local time for 0; otherwise as above, 0 and 0 on failure.
DosDateTime FileTimeToDosDateTimeOrNow(uint64_t fileTime);
// The current local time; 0 and 0 when it cannot be had.
void GetCurrentDosDateTime(uint16_t& date, uint16_t& time);
// False, with an output of 0, for a field out of range (day 0 included).
bool DosDateTimeToFileTime(uint16_t date, uint16_t time, uint64_t& fileTime);

}  // namespace zeblib

#endif  // ZEBLIB_DOSDATETIME_H_
