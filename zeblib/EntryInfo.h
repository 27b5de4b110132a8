// EntryInfo: the metadata of one package entry, as every package form reports it.
//
// Callers zero the record before they ask for it; a reader that cannot supply a
// field leaves it as it is.
#ifndef ZEBLIB_ENTRYINFO_H_
#define ZEBLIB_ENTRYINFO_H_

#include <cstdint>

namespace zeblib {

struct EntryInfo {
  // Modification time as a FILETIME: 100 ns intervals since 1601-01-01 UTC; 0 = unknown.
  uint64_t time = 0;
  // Mac OS four-character codes, first character in the high byte; 0 = none.
  uint32_t type = 0;
  uint32_t creator = 0;
};

}  // namespace zeblib

#endif  // ZEBLIB_ENTRYINFO_H_
