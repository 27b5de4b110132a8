// The metadata of a UCF package entry in the library's text forms, both
// ways: the ZIP-level keys (DOS date and time in local time, the "ZPIT"
// type and creator) and the XML-kept keys (date and time in UTC, type,
// creator).
//
// Writers set only what there is: no type and creator key unless both are
// known (a ZIP field holds both), no DOS date for a time outside 1980 to
// 2107. Readers give 0 for whatever is absent, malformed or names no time.
// Library failures pass through as PackageException.
#ifndef SOURCE_COMPONENTS_ZEB_UCFENTRYPROPERTIES_H_
#define SOURCE_COMPONENTS_ZEB_UCFENTRYPROPERTIES_H_

#include <cstdint>
#include <string>

#include "pkg/IPkgEntry.h"
#include "source/components/zeb/IUCFStreamProperty.h"

namespace zeb {

using UCFProperties = IUCFStreamProperty::Properties;

// Keys 0, 1 and 2.
void WriteZipEntryProperties(pkg::IPkgFile& file, const UCFProperties& properties);
// Readers fill `out` field by field, so that what was read before a failure stays.
void ReadZipEntryProperties(const pkg::IPkgFile& file, UCFProperties& out);

// Keys 2000, 2001 and 2002; keys 0 to 2 are left alone.
void WriteXmlEntryProperties(pkg::IPkgFile& file, const UCFProperties& properties);
void ReadXmlEntryProperties(const pkg::IPkgFile& file, UCFProperties& out);

// The text of key 2000 for a time ("2010-03-07T09:05:00Z", the year
// unpadded), and the time of such a text, read leniently: six numbers with
// one character of any kind between them, missing ones 0. 0 for a text
// that names no time.
std::string UCFDateTimeText(uint64_t time);
uint64_t UCFDateTimeFromText(const std::string& text);

}  // namespace zeb

#endif  // SOURCE_COMPONENTS_ZEB_UCFENTRYPROPERTIES_H_
