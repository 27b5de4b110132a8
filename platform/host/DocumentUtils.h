// The document utility (IID_IDOCUMENTUTILS, on the utilities object): the
// document the user works on, as the host's front window shows it.
//
// The answer is the document's root object. Tests and examples make a
// document the front one with host::SetFrontDocument; the utility holds a
// reference to it until another replaces it or the session ends.
#ifndef PLATFORM_HOST_DOCUMENTUTILS_H_
#define PLATFORM_HOST_DOCUMENTUTILS_H_

#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IDocumentUtils : public IQzUnknown {
 public:
  // The front document with one reference; null when none is open.
  virtual IQzUnknown* QueryFrontDocument() = 0;

 protected:
  ~IDocumentUtils() = default;
};

namespace host {

// `document` is any interface of the root object, or null for none.
void SetFrontDocument(IQzUnknown* document);

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_DOCUMENTUTILS_H_
