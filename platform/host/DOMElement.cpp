#include "platform/host/DOMElement.h"

#include <algorithm>
#include <cstdio>

#include "platform/host/DocumentParts.h"
#include "platform/host/HostIDs.h"
#include "platform/host/HostParts.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/Stream.h"
#include "platform/host/Workspace.h"

namespace host {
namespace {

// Object counts above this in one element are no data of ours.
constexpr uint32_t kMaxCount = 1u << 20;

class DOMElementImpl final : public CQzUnknown<IDOMElement> {
 public:
  explicit DOMElementImpl(IQzUnknown* boss) : CQzUnknown<IDOMElement>(boss) {}

  ScriptID GetElementType() override { return type_; }
  WideString GetElementName() override {
    const ElementTypeInfo* info = FindElementType(type_);
    return info ? WideString(info->tag) : WideString();
  }
  bool16 GetAttribute(ScriptID id, ScriptData& out) override {
    const ScriptData* value = FindAttribute(attributes_, id);
    if (!value) return kFalse;
    out = *value;
    return kTrue;
  }
  DOMAttributeList GetAttributes() override { return attributes_; }
  HostError SetAttributes(const DOMAttributeList& attributes, int32_t) override {
    if (flags_ & kElementProtected) return kProtectedElementError;
    PreDirty();
    for (const DOMAttribute& attribute : attributes) {
      if (attribute.id != kSelfAttribute) SetAttribute(attributes_, attribute.id, attribute.value);
    }
    return kSuccess;
  }
  std::vector<QPtr<IDOMElement>> GetChildren() override {
    std::vector<QPtr<IDOMElement>> children;
    IDataBase* db = ::GetDataBase(fBoss);
    if (!db) return children;
    for (UID uid : children_) {
      QPtr<IDOMElement> child(static_cast<IDOMElement*>(db->Instantiate(uid, IID_IDOMELEMENT)));
      if (child) children.push_back(std::move(child));
    }
    return children;
  }
  IDOMElement* CreateChildElement(ScriptID type, const DOMAttributeList& attributes) override {
    const ElementTypeInfo* info = FindElementType(type);
    if (!info || !CanHold(type)) return nullptr;
    IDataBase* db = ::GetDataBase(fBoss);
    const UID uid = db ? CreateElementObject(db, ::GetUID(fBoss), type, info->cls, attributes) : kInvalidUID;
    return uid ? static_cast<IDOMElement*>(db->Instantiate(uid, IID_IDOMELEMENT)) : nullptr;
  }

  void ReadWrite(IQzStream* stream, ImplementationID) {
    stream->XferUInt32(type_);
    stream->XferUInt32(flags_);
    uint32_t count = static_cast<uint32_t>(attributes_.size());
    stream->XferUInt32(count);
    if (stream->IsReading()) attributes_.assign(std::min(count, kMaxCount), DOMAttribute{});
    for (DOMAttribute& attribute : attributes_) {
      stream->XferUInt32(attribute.id);
      attribute.value.ReadWrite(stream);
    }
    count = static_cast<uint32_t>(children_.size());
    stream->XferUInt32(count);
    if (stream->IsReading()) children_.assign(std::min(count, kMaxCount), kInvalidUID);
    for (UID& child : children_) stream->XferObject(child);
  }

  // The host's side.
  void Init(ScriptID type, DOMAttributeList attributes) {
    PreDirty();
    type_ = type;
    attributes_ = std::move(attributes);
  }
  void AddChild(UID uid) {
    PreDirty();
    children_.push_back(uid);
  }
  void RemoveChild(UID uid) {
    PreDirty();
    std::erase(children_, uid);
  }
  const std::vector<UID>& Children() const { return children_; }
  uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t flags) {
    PreDirty();
    flags_ = flags;
  }
  // Points references to `from` at `to`; with `to` 0 a single reference
  // goes away with its attribute.
  void ReplaceReferences(UID from, UID to) {
    // Replaced in a copy: the data may change only after PreDirty.
    DOMAttributeList replaced = attributes_;
    bool changed = false;
    for (DOMAttribute& attribute : replaced) changed = attribute.value.ReplaceObject(from, to) || changed;
    if (!changed) return;
    PreDirty();
    attributes_ = std::move(replaced);
    std::erase_if(attributes_, [](const DOMAttribute& a) {
      return a.value.IsObject() && a.value.GetObject() == kInvalidUID && a.value.GetObjectSelf().IsEmpty();
    });
  }

 private:
  bool CanHold(ScriptID type) const {
    if (type_ == kDocumentElement) return type != kDocumentElement && type != kGradientStopElement;
    return type_ == kGradientElement && type == kGradientStopElement;
  }

  ScriptID type_ = 0;
  uint32_t flags_ = 0;
  DOMAttributeList attributes_;
  std::vector<UID> children_;
};

DOMElementImpl* ImplOf(IQzUnknown* obj) {
  QPtr<IDOMElement> element(obj, IID_IDOMELEMENT);
  return dynamic_cast<DOMElementImpl*>(element.get());
}

// Holds an object of a database and its element data.
struct HeldElement {
  QPtr<IDOMElement> element;
  DOMElementImpl* impl = nullptr;
};

HeldElement Hold(IDataBase* db, UID uid) {
  HeldElement held;
  held.element.reset(db ? static_cast<IDOMElement*>(db->Instantiate(uid, IID_IDOMELEMENT)) : nullptr);
  held.impl = dynamic_cast<DOMElementImpl*>(held.element.get());
  return held;
}

WideString MakeSelf(IDataBase* db, ScriptID type, const DOMAttributeList& attributes, UID uid) {
  const ElementTypeInfo* info = FindElementType(type);
  const ScriptData* name = FindAttribute(attributes, kNameAttribute);
  if (info && name && name->GetKind() == ScriptData::Kind::kString && !name->GetString().IsEmpty()) {
    WideString self = WideString(info->tag).Append(WideString(u"/")).Append(name->GetString());
    if (FindBySelf(db, self) == kInvalidUID) return self;
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "u%x", uid);
  return WideString::FromUTF8(hex);
}

void AddToContainer(IDataBase* db, UID uid, ScriptID type, ClassID cls) {
  switch (type) {
    case kColorElement:
    case kTintElement:
    case kGradientElement:
    case kMixedInkElement: {
      QPtr<ISwatchList> list(static_cast<ISwatchList*>(QueryWorkspaceContainer(db, IID_ISWATCHLIST)));
      if (list) list->AddSwatch(uid);
      return;
    }
    case kCharacterStyleElement:
    case kParagraphStyleElement: {
      const InterfaceID iid = type == kCharacterStyleElement ? IID_ICHARSTYLEGROUP : IID_IPARASTYLEGROUP;
      QPtr<IStyleGroupManager> group(static_cast<IStyleGroupManager*>(QueryWorkspaceContainer(db, iid)));
      if (group) group->AddStyle(uid);
      return;
    }
    case kObjectStyleElement: {
      QPtr<IObjectStyleGroup> group(static_cast<IObjectStyleGroup*>(QueryWorkspaceContainer(db, IID_IOBJECTSTYLEGROUP)));
      if (group) group->AddStyle(uid);
      return;
    }
    case kStrokeStyleElement: {
      QPtr<IStrokeStyleGroup> group(static_cast<IStrokeStyleGroup*>(QueryWorkspaceContainer(db, IID_ISTROKESTYLEGROUP)));
      if (group) group->AddStyle(uid, cls);
      return;
    }
    default: return;
  }
}

void RemoveFromContainers(IDataBase* db, UID uid) {
  if (QPtr<ISwatchList> list(static_cast<ISwatchList*>(QueryWorkspaceContainer(db, IID_ISWATCHLIST))); list) {
    list->RemoveSwatch(uid);
  }
  for (InterfaceID iid : {IID_ICHARSTYLEGROUP, IID_IPARASTYLEGROUP}) {
    QPtr<IStyleGroupManager> group(static_cast<IStyleGroupManager*>(QueryWorkspaceContainer(db, iid)));
    if (group) group->RemoveStyle(uid);
  }
  if (QPtr<IObjectStyleGroup> group(static_cast<IObjectStyleGroup*>(QueryWorkspaceContainer(db, IID_IOBJECTSTYLEGROUP))); group) {
    group->RemoveStyle(uid);
  }
  if (QPtr<IStrokeStyleGroup> group(static_cast<IStrokeStyleGroup*>(QueryWorkspaceContainer(db, IID_ISTROKESTYLEGROUP))); group) {
    group->RemoveStyle(uid);
  }
}

}  // namespace

uint32_t GetElementFlags(IQzUnknown* element) {
  DOMElementImpl* impl = ImplOf(element);
  return impl ? impl->Flags() : 0;
}

void SetElementFlags(IQzUnknown* element, uint32_t flags) {
  if (DOMElementImpl* impl = ImplOf(element)) impl->SetFlags(flags);
}

WideString GetSelf(IQzUnknown* element) {
  QPtr<IDOMElement> dom(element, IID_IDOMELEMENT);
  ScriptData self;
  if (!dom || !dom->GetAttribute(kSelfAttribute, self)) return WideString();
  return self.GetString();
}

QPtr<IDOMElement> QueryDocumentRoot(IDataBase* db) {
  HeldElement root = Hold(db, kDocumentRootUID);
  if (!root.impl || root.impl->GetElementType() != kDocumentElement) return QPtr<IDOMElement>();
  return std::move(root.element);
}

IQzUnknown* QueryWorkspaceContainer(IDataBase* db, InterfaceID iid) {
  QPtr<IDocument> document(db ? static_cast<IDocument*>(db->Instantiate(kDocumentRootUID, IID_IDOCUMENT)) : nullptr);
  if (!document) return nullptr;
  return document->GetDocWorkspace().Instantiate(iid);
}

std::vector<UID> DocumentResources(IDataBase* db) {
  HeldElement root = Hold(db, kDocumentRootUID);
  return root.impl ? root.impl->Children() : std::vector<UID>();
}

UID FindBySelf(IDataBase* db, const WideString& self) {
  if (self.IsEmpty()) return kInvalidUID;
  for (UID uid : DocumentResources(db)) {
    HeldElement resource = Hold(db, uid);
    if (!resource.impl) continue;
    if (GetSelf(resource.element.get()) == self) return uid;
    for (UID child : resource.impl->Children()) {
      HeldElement held = Hold(db, child);
      if (held.impl && GetSelf(held.element.get()) == self) return child;
    }
  }
  return kInvalidUID;
}

UID CreateElementObject(IDataBase* db, UID parent, ScriptID type, ClassID cls,
                        const DOMAttributeList& attributes) {
  HeldElement holder = Hold(db, parent);
  if (!holder.impl) return kInvalidUID;
  const UID uid = db->NewUID(cls);
  HeldElement created = Hold(db, uid);
  if (!created.impl) {
    if (uid) static_cast<void>(db->DeleteUID(uid));  // a class without an element is no resource
    return kInvalidUID;
  }
  DOMAttributeList kept;
  kept.push_back({kSelfAttribute, ScriptData::String(MakeSelf(db, type, attributes, uid))});
  for (const DOMAttribute& attribute : attributes) {
    if (attribute.id != kSelfAttribute) SetAttribute(kept, attribute.id, attribute.value);
  }
  created.impl->Init(type, std::move(kept));
  holder.impl->AddChild(uid);
  if (parent == kDocumentRootUID) AddToContainer(db, uid, type, cls);
  return uid;
}

HostError RemoveResource(IDataBase* db, UID uid, UID replacement) {
  HeldElement root = Hold(db, kDocumentRootUID);
  if (!root.impl) return kFailure;
  const std::vector<UID> resources = root.impl->Children();
  if (std::find(resources.begin(), resources.end(), uid) == resources.end()) return kFailure;
  RemoveFromContainers(db, uid);
  root.impl->RemoveChild(uid);
  std::vector<UID> children;
  if (HeldElement removed = Hold(db, uid); removed.impl) children = removed.impl->Children();
  for (UID other : resources) {
    if (other == uid) continue;
    HeldElement resource = Hold(db, other);
    if (!resource.impl) continue;
    resource.impl->ReplaceReferences(uid, replacement);
    for (UID child : resource.impl->Children()) {
      if (HeldElement held = Hold(db, child); held.impl) held.impl->ReplaceReferences(uid, replacement);
    }
  }
  for (UID child : children) static_cast<void>(db->DeleteUID(child));  // a stop deleted before is gone already
  return db->DeleteUID(uid);
}

void InitElement(IDataBase* db, UID uid, ScriptID type) {
  if (HeldElement held = Hold(db, uid); held.impl) held.impl->Init(type, {});
}

void RegisterDOMParts() { RegisterHostImplementation<DOMElementImpl>(kDOMElementImpl); }

}  // namespace host
