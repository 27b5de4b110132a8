// The session's ID registry (IID_IIDREGISTRY, on the session): which
// element a name such as "Color/Blue" stands for, for whoever resolves
// names later in the session, the FVX import among them.
//
// Entries live as long as the session. The registry holds a reference to
// each element it knows, so an entry never dangles: an element deleted from
// its document, or whose document is gone, is still answered, but lives in
// no database any more. Whoever registers decides whether such an entry is
// replaced.
#ifndef PLATFORM_HOST_IDREGISTRY_H_
#define PLATFORM_HOST_IDREGISTRY_H_

#include "platform/host/DOMElement.h"
#include "platform/host/Unknown.h"
#include "platform/host/WideString.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IIDRegistry : public IQzUnknown {
 public:
  virtual bool16 IsRegistered(const WideString& name) = 0;
  // The element registered under the name with one reference; null when none is.
  virtual IDOMElement* QueryElement(const WideString& name) = 0;
  // Registers the name, replacing what it named before; a null element
  // forgets it.
  virtual void Register(const WideString& name, IDOMElement* element) = 0;

 protected:
  ~IIDRegistry() = default;
};

namespace host {

// The session's registry with one reference; null without a session.
QPtr<IIDRegistry> QueryIDRegistry();

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_IDREGISTRY_H_
