// The host's string tables: translated texts by key.
//
// A key without an entry translates to itself. Tests may set entries; the
// tables go back to the host's own at the start of every session.
#ifndef PLATFORM_HOST_STRINGTABLE_H_
#define PLATFORM_HOST_STRINGTABLE_H_

#include "platform/host/WideString.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class StringTable {
 public:
  static WideString Translate(const WideString& key);
  // A translatable text made from the key's translation.
  static QzString TranslateToQzString(const WideString& key);
};

namespace host {

void SetTranslation(const WideString& key, const WideString& text);

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_STRINGTABLE_H_
