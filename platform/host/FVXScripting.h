// FVX DOM scripting: the host readies a document's DOM for scripts before
// resources are read or imported through it, and is told when that is over.
//
// The FVX script utilities (FVXScriptUtils.h) give the FVX options, prepare
// DOM scripting for a document and name the engine it runs in; the
// session's IFVXScriptingSession (IID_IFVXSCRIPTINGSESSION) ends it. The
// stand-in keeps what it was asked in a record that tests read and set,
// reset with every session.
#ifndef PLATFORM_HOST_FVXSCRIPTING_H_
#define PLATFORM_HOST_FVXSCRIPTING_H_

#include <cstdint>

#include "platform/host/FVXExport.h"
#include "platform/host/Types.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IFVXScriptingSession : public IQzUnknown {
 public:
  virtual void EndDOMScripting() = 0;

 protected:
  ~IFVXScriptingSession() = default;
};

namespace host {

struct FVXScriptingRecord {
  uint32_t options = 0;  // what GetFVXOptions answers (FVXExport.h)
  int prepared = 0;
  bool preparedWithDocument = false;  // the last preparation named a document
  uint32_t flags = 0;
  InterfaceID structure = 0;
  int ended = 0;
};

FVXScriptingRecord& GetFVXScripting();

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_FVXSCRIPTING_H_
