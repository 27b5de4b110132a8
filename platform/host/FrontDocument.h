// The front document: the layout utilities (IID_ILAYOUTUTILS) name the
// document of the front layout view, the document utilities
// (IID_IDOCUMENTUTILS) the front document whether or not a layout view
// shows it. Both are on the utilities object and answer the document's
// root object, with one reference, or null.
//
// The host's user interface sets the front document; here tests do, with
// SetFrontDocument. A document that is gone is no longer answered.
#ifndef PLATFORM_HOST_FRONTDOCUMENT_H_
#define PLATFORM_HOST_FRONTDOCUMENT_H_

#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class ILayoutUtils : public IQzUnknown {
 public:
  virtual IQzUnknown* QueryFrontLayoutDocument() = 0;

 protected:
  ~ILayoutUtils() = default;
};

class IDocumentUtils : public IQzUnknown {
 public:
  virtual IQzUnknown* QueryFrontDocument() = 0;

 protected:
  ~IDocumentUtils() = default;
};

namespace host {

// Any interface of the document's root object, or null for none; without
// `inLayoutView` only the document utilities answer it.
void SetFrontDocument(IQzUnknown* document, bool inLayoutView = true);

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_FRONTDOCUMENT_H_
