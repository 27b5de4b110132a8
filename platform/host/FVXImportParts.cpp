/*
 * Implements the host parts that snippet import and scripts look up at run time, and attaches them
 * to the session, the utilities object and the element classes. RegisterFVXImportParts binds each
 * implementation ID to a class here and then declares which boss carries which interface. The
 * front document is shared state: SetFrontDocument stores it in the layout utilities, and the
 * document utilities read it back from there. Query methods hand the caller one reference, so a
 * stored pointer is given an extra one before it leaves.
 */
#include "platform/host/FVXImportParts.h"

#include <map>

#include "platform/host/DOMElement.h"
#include "platform/host/FVXImportPolicyHelper.h"
#include "platform/host/FVXScriptUtils.h"
#include "platform/host/FrontDocument.h"
#include "platform/host/HostIDs.h"
#include "platform/host/HostParts.h"
#include "platform/host/IDRegistry.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/Script.h"
#include "platform/host/ScriptIDs.h"
#include "platform/host/Session.h"

namespace host {
namespace {

class IDRegistryImpl final : public CQzUnknown<IIDRegistry> {
 public:
  explicit IDRegistryImpl(IQzUnknown* boss) : CQzUnknown<IIDRegistry>(boss) {}

  // Register erases an entry when given null, so a name present in the map has an element behind
  // it.
  bool16 IsRegistered(const WideString& name) override { return entries_.contains(name) ? kTrue : kFalse; }
  IDOMElement* QueryElement(const WideString& name) override {
    const auto found = entries_.find(name);
    if (found == entries_.end()) return nullptr;
    found->second->AddRef();
    return found->second.get();
  }
  void Register(const WideString& name, IDOMElement* element) override {
    if (!element) {
      entries_.erase(name);
      return;
    }
    // The reference is taken before reset lets go of the old one, so registering the same element
    // under its name again cannot drop its last reference.
    element->AddRef();
    entries_[name].reset(element);
  }

 private:
  std::map<WideString, QPtr<IDOMElement>> entries_;
};

class FVXScriptUtilsImpl final : public CQzUnknown<IFVXScriptUtils> {
 public:
  explicit FVXScriptUtilsImpl(IQzUnknown* boss) : CQzUnknown<IFVXScriptUtils>(boss) {}

  bool16 SplitElementName(const WideString& name, ScriptID& elementType, WideString& plainName) override {
    elementType = 0;
    plainName.Clear();
    const std::u16string& units = name.Units();
    // The split is at the first slash: "Color/Blue/Dark" gives the tag "Color" and the name
    // "Blue/Dark". "Color/" fails, since the slash is at 5 and 5 + 1 equals the length 6.
    const size_t slash = units.find(u'/');
    if (slash == std::u16string::npos || slash + 1 == units.size()) return kFalse;
    const ElementTypeInfo* info = FindElementTag(WideString(units.substr(0, slash)));
    if (!info) return kFalse;
    elementType = info->type;
    plainName = WideString(units.substr(slash + 1));
    return kTrue;
  }

  FVXOptions GetFVXOptions() override { return FVXOptions(GetFVXScripting().options); }
  void PrepareDOMScripting(IQzUnknown* document, uint32_t flags, InterfaceID structure) override {
    NotePrepareDOMScripting(document, flags, structure);
  }
  IScriptEngine* QueryScriptEngine() override { return QueryCurrentScriptEngine(); }
};

// The front document is held by the layout utilities, which live as long as the session.
class LayoutUtilsImpl final : public CQzUnknown<ILayoutUtils> {
 public:
  explicit LayoutUtilsImpl(IQzUnknown* boss) : CQzUnknown<ILayoutUtils>(boss) {}

  // Null outside layout view even when a front document is set; QueryFront ignores the view and
  // still answers it.
  IQzUnknown* QueryFrontLayoutDocument() override { return inLayoutView_ ? QueryFront() : nullptr; }

  IQzUnknown* QueryFront() {
    // The reference held here can outlast the document's database; a document without one counts
    // as no front document.
    if (!document_ || !::GetDataBase(document_.get())) return nullptr;
    document_->AddRef();
    return document_.get();
  }
  void Set(IQzUnknown* document, bool inLayoutView) {
    // Adding the reference first keeps the document alive when the one already held is set again.
    if (document) document->AddRef();
    document_.reset(document);
    inLayoutView_ = inLayoutView;
  }

 private:
  QPtr<IQzUnknown> document_;
  bool inLayoutView_ = false;
};

LayoutUtilsImpl* TheLayoutUtils() {
  QPtr<ILayoutUtils> utils(static_cast<ILayoutUtils*>(UtilsBoss::QueryUtils(IID_ILAYOUTUTILS)));
  // The pointer carries no reference, because utils gives up its own on return. Use it at once and
  // do not store it; it is null when the interface is missing or is another implementation.
  return dynamic_cast<LayoutUtilsImpl*>(utils.get());
}

class DocumentUtilsImpl final : public CQzUnknown<IDocumentUtils> {
 public:
  explicit DocumentUtilsImpl(IQzUnknown* boss) : CQzUnknown<IDocumentUtils>(boss) {}

  IQzUnknown* QueryFrontDocument() override {
    LayoutUtilsImpl* layout = TheLayoutUtils();
    return layout ? layout->QueryFront() : nullptr;
  }
};

class ScriptObjectImpl final : public CScript {
 public:
  explicit ScriptObjectImpl(IQzUnknown* boss) : CScript(boss) {}

  // Asks the element interface on the same boss for the type, so script and element cannot
  // disagree; 0 when the boss has no such interface.
  ScriptID GetObjectType() override {
    QPtr<IDOMElement> element(fBoss, IID_IDOMELEMENT);
    return element ? element->GetElementType() : 0;
  }
};

// The classes that are given IID_ISCRIPT below; a new element class needs an entry here to get its
// script object from this list.
constexpr ClassID kElementClasses[] = {
    kDocumentBoss,    kColorSwatchBoss,       kTintSwatchBoss,          kGradientSwatchBoss,
    kMixedInkSwatchBoss, kGradientStopBoss,   kStyleBoss,               kObjectStyleBoss,
    kCustomStrokeStyleBoss, kExcludedStrokeStyleBoss, kBuiltInStrokeStyleBoss, kKinsokuTableBoss, kInkBoss,
};

}  // namespace

QPtr<IIDRegistry> QueryIDRegistry() { return QPtr<IIDRegistry>(GetExecutionContextSession(), IID_IIDREGISTRY); }

void SetFrontDocument(IQzUnknown* document, bool inLayoutView) {
  if (LayoutUtilsImpl* layout = TheLayoutUtils()) layout->Set(document, inLayoutView);
}

void RegisterFVXImportParts() {
  RegisterHostImplementation<IDRegistryImpl>(kIDRegistryImpl);
  RegisterHostImplementation<FVXScriptUtilsImpl>(kFVXScriptUtilsImpl);
  RegisterHostImplementation<LayoutUtilsImpl>(kLayoutUtilsImpl);
  RegisterHostImplementation<DocumentUtilsImpl>(kDocumentUtilsImpl);
  RegisterHostImplementation<ScriptObjectImpl>(kScriptObjectImpl);
  // Registered without being declared on a class here, since a helper belongs to the boss of the
  // policy that uses it.
  RegisterHostImplementation<CFVXImportPolicyHelper>(kFVXImportPolicyHelperImpl);
  DeclareClass({kSessionBoss, true, {{IID_IIDREGISTRY, kIDRegistryImpl}}});
  DeclareClass({kUtilsBoss,
                false,
                {{IID_IFVXSCRIPTUTILS, kFVXScriptUtilsImpl},
                 {IID_ILAYOUTUTILS, kLayoutUtilsImpl},
                 {IID_IDOCUMENTUTILS, kDocumentUtilsImpl}}});
  for (ClassID cls : kElementClasses) DeclareClass({cls, true, {{IID_ISCRIPT, kScriptObjectImpl}}});
}

}  // namespace host
