// The FVX script utilities (IID_IFVXSCRIPTUTILS, on the utilities object):
// how the names of DOM elements read in scripts and snippets.
//
// A name is the element's Self as FVX writes it for a named resource: the
// tag of its element type, "/", and its name ("Color/Blue"). Self texts of
// unnamed elements ("u1f") are no such names. The utilities also ready
// documents for DOM scripting (FVXScripting.h).
#ifndef PLATFORM_HOST_FVXSCRIPTUTILS_H_
#define PLATFORM_HOST_FVXSCRIPTUTILS_H_

#include "platform/host/FVXScripting.h"
#include "platform/host/ScriptEngine.h"
#include "platform/host/Types.h"
#include "platform/host/Unknown.h"
#include "platform/host/WideString.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IFVXScriptUtils : public IQzUnknown {
 public:
  // The element type of the tag before the first "/" and the name after
  // it. False, with type 0 and an empty name, for a text without "/", with
  // nothing after it, or whose tag the host does not know.
  virtual bool16 SplitElementName(const WideString& name, ScriptID& elementType, WideString& plainName) = 0;
  virtual FVXOptions GetFVXOptions() = 0;
  // `document` is any interface of a document's root object, or null.
  virtual void PrepareDOMScripting(IQzUnknown* document, uint32_t flags, InterfaceID structure) = 0;
  // The engine DOM scripting runs in, with one reference, or null.
  virtual IScriptEngine* QueryScriptEngine() = 0;

 protected:
  ~IFVXScriptUtils() = default;
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_FVXSCRIPTUTILS_H_
