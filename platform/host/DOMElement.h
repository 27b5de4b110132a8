// DOM elements: the scripting view of a document's objects.
//
// Every object of a document (the document itself, each resource, each
// gradient stop) answers IDOMElement with one element object for as long as
// it lives, so elements compare by identity. The element's attributes are
// the object's data: the host's other interfaces on resources are views
// computed from them, and reference-valued attributes are the references
// between resources. "Self" is given by the host when the element is made,
// unique in its database, and never changed afterwards.
#ifndef PLATFORM_HOST_DOMELEMENT_H_
#define PLATFORM_HOST_DOMELEMENT_H_

#include <cstdint>
#include <vector>

#include "platform/host/DataBase.h"
#include "platform/host/ScriptData.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IDOMElement : public IQzUnknown {
 public:
  virtual ScriptID GetElementType() = 0;
  // The tag FVX writes for the element ("Color").
  virtual WideString GetElementName() = 0;
  // False, `out` unchanged, when the element lacks the attribute.
  virtual bool16 GetAttribute(ScriptID id, ScriptData& out) = 0;
  virtual DOMAttributeList GetAttributes() = 0;
  // Replaces the listed attributes and adds the others; "Self" is passed
  // over. A protected resource refuses every change.
  virtual HostError SetAttributes(const DOMAttributeList& attributes, int32_t flags) = 0;
  // Each with one reference, in creation order.
  virtual std::vector<host::QPtr<IDOMElement>> GetChildren() = 0;
  // A new child with one reference, or null when this element cannot hold
  // elements of the type. The child gets its UID, its Self and, for a
  // resource, its place in the workspace.
  virtual IDOMElement* CreateChildElement(ScriptID type, const DOMAttributeList& attributes) = 0;

 protected:
  ~IDOMElement() = default;
};

namespace host {

constexpr HostError kProtectedElementError = 0x00F0E001;

// The host's own flags of an element, outside its attributes.
constexpr uint32_t kElementProtected = 1;

uint32_t GetElementFlags(IQzUnknown* element);
void SetElementFlags(IQzUnknown* element, uint32_t flags);
// The element's Self text; empty for null or an element without one.
WideString GetSelf(IQzUnknown* element);

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_DOMELEMENT_H_
