// The FVX import's policy interface, its base class, and what the import
// hands the policy about each incoming element.
//
// IFVXService::Import walks a prepared snippet depth first and asks the
// policy, element by element, where the element goes (ElementDisposition),
// whether it meets an existing element (OnElementCreate, QueryElement) and
// what became of it. The calls are strictly nested and balanced: every
// GetElementDisposition is followed by one OnElementEnd, also for an element
// that is passed over, skipped or not created, and every
// OnElementCreateBegin by one OnElementCreateEnd. CFVXImportPolicy answers
// each question as a plain import would; policies derive from it.
//
// What the import itself guarantees its policies:
//  - an element whose tag the host does not know, when it is to be
//    created, is skipped with all it holds and without an error, so an
//    embedded XMP packet that is passed over stays inert;
//  - an element that is not created (no disposition, no parent, a refused
//    create) takes its subtree with it, and its OnElementEnd still comes;
//  - an element the policy found (OnElementCreate answered it) is neither
//    created nor added to its parent again.
#ifndef PLATFORM_HOST_FVXIMPORT_H_
#define PLATFORM_HOST_FVXIMPORT_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/DOMElement.h"
#include "platform/host/ScriptData.h"
#include "platform/host/Unknown.h"
#include "platform/host/WideString.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

// The incoming Self texts an import reports at its end, shared by whoever keeps them.
using FVXImportNames = std::vector<std::shared_ptr<const WideString>>;

// Where one incoming element goes. The policy takes one of the three
// operations; each answers its own number. A disposition of type 0 offers
// none, and an element left without a choice is skipped with its subtree.
class ElementDisposition {
 public:
  enum Choice : int32_t {
    kNoChoice = 0,
    // Nothing is made; the children are offered with the same parent.
    kPassOver = 1,
    // Made under the element placed for the nearest placed ancestor.
    kCreateInCurrent = 2,
    // Made under the given parent.
    kCreateUnder = 3,
  };

  explicit ElementDisposition(int32_t type = 1) : type_(type) {}

  int32_t GetType() const { return type_; }
  int32_t PassOver() { return Choose(kPassOver, nullptr); }
  int32_t CreateInCurrent() { return Choose(kCreateInCurrent, nullptr); }
  // The parent is held until the disposition goes.
  int32_t CreateUnder(IDOMElement* parent) { return Choose(kCreateUnder, parent); }

  Choice GetChoice() const { return choice_; }
  IDOMElement* GetParent() const { return parent_.get(); }

 private:
  int32_t Choose(Choice choice, IDOMElement* parent);

  int32_t type_;
  Choice choice_ = kNoChoice;
  host::QPtr<IDOMElement> parent_;
};

// What the import knows of one incoming element while it is being placed:
// its element type, its attributes with every reference resolved into the
// target document (a reference that could not be resolved is left out), and
// its children in the same form. Whether the references left out are
// recorded, to be set once their targets arrive, is the policy's to say: an
// element it keeps as it is should not take them.
class FVXImportHelper {
 public:
  struct IncomingChild {
    ScriptID elementID = 0;
    DOMAttributeList attributes;
  };

  FVXImportHelper(ScriptID elementID, DOMAttributeList resolved, std::vector<IncomingChild> children = {})
      : elementID_(elementID), resolved_(std::move(resolved)), children_(std::move(children)) {}

  ScriptID GetElementID() const { return elementID_; }
  // What a create is given; a policy may change it first.
  DOMAttributeList& GetResolvedAttributes() { return resolved_; }
  const DOMAttributeList& GetResolvedAttributes() const { return resolved_; }
  const std::vector<IncomingChild>& GetIncomingChildren() const { return children_; }
  void SetRecordUnresolvedReference(bool16 record) { record_ = record; }
  bool16 GetRecordUnresolvedReference() const { return record_; }

 private:
  ScriptID elementID_;
  DOMAttributeList resolved_;
  std::vector<IncomingChild> children_;
  bool16 record_ = kTrue;
};

class IFVXImportPolicy : public IQzUnknown {
 public:
  virtual void Init() = 0;
  virtual void OnImportBegin(IDOMElement* parent) = 0;
  // The Self texts of the resources placed, in snippet order; its answer is the import's.
  virtual HostError OnImportEnd(const FVXImportNames& names) = 0;
  virtual void OnImportAbort() = 0;
  virtual void OnPI(const WideString& target, const WideString& data) = 0;
  // `elementID` is 0 for a tag the host does not know. The policy may take
  // attributes out of `attributes`; what is left is what the element gets.
  virtual int32_t GetElementDisposition(ScriptID elementID, const WideString& name, DOMAttributeList& attributes,
                                        ElementDisposition& disposition) = 0;
  virtual void OnElementCreateBegin(ScriptID elementID, const DOMAttributeList& attributes) = 0;
  // An existing element that stands for the incoming one, with one
  // reference; null has the host create it under `parent`.
  virtual IDOMElement* OnElementCreate(IDOMElement* parent, FVXImportHelper& helper) = 0;
  virtual void OnElementCreated(IDOMElement* parent, IDOMElement* element, bool16 matched) = 0;
  virtual void OnElementNotCreated(IDOMElement* parent, ScriptID elementID) = 0;
  // `element` is null when none was made.
  virtual void OnElementCreateEnd(ScriptID elementID, IDOMElement* element) = 0;
  virtual void OnElementReplaced(IDOMElement* replaced, IDOMElement* element) = 0;
  virtual void OnElementEnd(ScriptID elementID, const WideString& name) = 0;
  virtual bool16 AcceptsSnippetType(const QzString& snippetType) = 0;
  // The ID of an attribute name; 0 for a name the policy does not know.
  virtual ScriptID ProvideAttributeID(const WideString& name) = 0;
  virtual void NormalizeParagraphStyles() = 0;
  // Finds the existing element that the incoming one matches, with one reference.
  virtual IDOMElement* QueryElement(IDOMElement* parent, FVXImportHelper& helper) = 0;
  // The attributes by which an incoming element is matched, appended to
  // `comparison`; false when it is not matched by attributes.
  virtual bool16 ShouldCompareAttributes(ScriptID elementID, const DOMAttributeList& attributes,
                                         DOMAttributeList& comparison) = 0;
  virtual bool16 ShouldCompareAttributesAndChildren(ScriptID elementID) = 0;
  // Whether elements of the type meet the existing ones by position.
  virtual bool16 ShouldUseNextAvailable(ScriptID elementID) = 0;
  virtual IDOMElement* QueryStoryChild(IDOMElement* parent, ScriptID elementID) = 0;
  virtual bool16 ShouldRecordSelfIDs() = 0;

 protected:
  ~IFVXImportPolicy() = default;
};

class CFVXImportPolicy : public CQzUnknown<IFVXImportPolicy> {
 public:
  explicit CFVXImportPolicy(IQzUnknown* boss) : CQzUnknown<IFVXImportPolicy>(boss) {}

  void Init() override {}
  void OnImportBegin(IDOMElement*) override {}
  HostError OnImportEnd(const FVXImportNames&) override { return kSuccess; }
  void OnImportAbort() override {}
  void OnPI(const WideString&, const WideString&) override {}
  int32_t GetElementDisposition(ScriptID, const WideString&, DOMAttributeList&,
                                ElementDisposition& disposition) override {
    return disposition.CreateInCurrent();
  }
  void OnElementCreateBegin(ScriptID, const DOMAttributeList&) override {}
  IDOMElement* OnElementCreate(IDOMElement* parent, FVXImportHelper& helper) override {
    return QueryElement(parent, helper);
  }
  void OnElementCreated(IDOMElement*, IDOMElement*, bool16) override {}
  void OnElementNotCreated(IDOMElement*, ScriptID) override {}
  void OnElementCreateEnd(ScriptID, IDOMElement*) override {}
  void OnElementReplaced(IDOMElement*, IDOMElement*) override {}
  void OnElementEnd(ScriptID, const WideString&) override {}
  bool16 AcceptsSnippetType(const QzString&) override { return kFalse; }
  ScriptID ProvideAttributeID(const WideString&) override { return 0; }
  void NormalizeParagraphStyles() override {}
  // Through the policy helper of the boss (IID_IFVXIMPORTPOLICYHELPER):
  // its QueryMatch when the element is matched by attributes, else its
  // QueryNext when the type goes by position, else its QueryPrefs.
  IDOMElement* QueryElement(IDOMElement* parent, FVXImportHelper& helper) override;
  // By name.
  bool16 ShouldCompareAttributes(ScriptID, const DOMAttributeList& attributes,
                                 DOMAttributeList& comparison) override;
  bool16 ShouldCompareAttributesAndChildren(ScriptID) override { return kFalse; }
  // Gradient stops have no names: the n-th incoming stop meets the n-th stop there is.
  bool16 ShouldUseNextAvailable(ScriptID elementID) override;
  IDOMElement* QueryStoryChild(IDOMElement*, ScriptID) override { return nullptr; }
  bool16 ShouldRecordSelfIDs() override { return kFalse; }

 protected:
  // Appends the attribute to `comparison` when `attributes` holds it, and
  // answers whether it did.
  static bool16 AppendPropertyValue(ScriptID id, const DOMAttributeList& attributes, DOMAttributeList& comparison);
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_FVXIMPORT_H_
