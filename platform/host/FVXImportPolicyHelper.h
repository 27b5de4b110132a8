// The import policy helper (IID_IFVXIMPORTPOLICYHELPER): how a policy finds
// the existing element an incoming one meets, and adds an element to its
// parent. It lives on the policy's boss, so it lasts one import of one
// snippet; CFVXImportPolicyHelper is the host's, and helpers derive from it.
//
// Every Query answers an element with one reference for the caller, or null.
#ifndef PLATFORM_HOST_FVXIMPORTPOLICYHELPER_H_
#define PLATFORM_HOST_FVXIMPORTPOLICYHELPER_H_

#include <vector>

#include "platform/host/DOMElement.h"
#include "platform/host/ScriptData.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IFVXImportPolicyHelper : public IQzUnknown {
 public:
  // The first child of `parent` of the type whose attributes equal every
  // entry of `comparison`; an entry with an empty value matches an element
  // without the attribute too.
  virtual IDOMElement* QueryMatch(IDOMElement* parent, ScriptID elementID, const DOMAttributeList& comparison) = 0;
  // The next of the children of the type that `parent` had when it was
  // first asked about, so the n-th call answers the n-th of them; children
  // added since are not answered.
  virtual IDOMElement* QueryNext(IDOMElement* parent, ScriptID elementID) = 0;
  // The element the preferences keep for the type; the host keeps none.
  virtual IDOMElement* QueryPrefs(IDOMElement* parent, ScriptID elementID) = 0;
  // Makes `child` a child of `parent`. An element is a child of one parent
  // at most and is never added twice: true when it is `parent`'s child
  // afterwards, false when it belongs elsewhere.
  virtual bool16 AddChildElement(IDOMElement* parent, IDOMElement* child) = 0;

 protected:
  ~IFVXImportPolicyHelper() = default;
};

class CFVXImportPolicyHelper : public CQzUnknown<IFVXImportPolicyHelper> {
 public:
  explicit CFVXImportPolicyHelper(IQzUnknown* boss) : CQzUnknown<IFVXImportPolicyHelper>(boss) {}

  IDOMElement* QueryMatch(IDOMElement* parent, ScriptID elementID, const DOMAttributeList& comparison) override;
  IDOMElement* QueryNext(IDOMElement* parent, ScriptID elementID) override;
  IDOMElement* QueryPrefs(IDOMElement*, ScriptID) override { return nullptr; }
  bool16 AddChildElement(IDOMElement* parent, IDOMElement* child) override;

 private:
  struct Unanswered {
    host::QPtr<IDOMElement> parent;
    std::vector<host::QPtr<IDOMElement>> children;
  };
  // Per parent asked, the children QueryNext has still to answer, held so
  // that no other element takes a parent's place.
  std::vector<Unanswered> unanswered_;
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_FVXIMPORTPOLICYHELPER_H_
