/*
 * Places prepared snippets into a document under the direction of an import policy. Import finds
 * the context noted for a stream, decodes its whole tree into Incoming nodes, and lets SnippetWalk
 * offer each node to the policy and create or match an element for it. The walk and the session
 * share two memories: placed_, from Self to element, and open_, the references still waiting for a
 * target. After each walk the open references are tried again, and both memories last until the
 * outermost End.
 */
#include "platform/host/FVXImportSession.h"

#include <algorithm>
#include <optional>

#include "platform/host/Boss.h"
#include "platform/host/DocumentParts.h"
#include "platform/host/FVXImport.h"
#include "platform/host/FVXValues.h"
#include "platform/host/HostIDs.h"
#include "platform/host/IDRegistry.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/ScriptIDs.h"

namespace host {
namespace {

// One node of a snippet as the import places it.
struct Incoming {
  // Borrowed from the tree the import context owns; Import holds the context until the walk is
  // over.
  const SnippetNode* node = nullptr;
  // 0 for a tag the host does not know.
  ScriptID type = 0;
  WideString self;
  // Decoded, Self as its text; empty for a tag the host does not know.
  DOMAttributeList attributes;
  std::vector<Incoming> children;
};

// Attribute names are four-character codes.
bool ReadAttributeID(const WideString& name, ScriptID& id) {
  // The four characters are packed with the first one highest, so "Self" becomes 0x53656C66. Other
  // lengths, and characters that do not fit one byte, are refused.
  if (name.Length() != 4) return false;
  id = 0;
  for (char16_t unit : name.Units()) {
    if (unit > 0xFF) return false;
    id = id << 8 | static_cast<uint8_t>(unit);
  }
  return true;
}

// False when an attribute of an element the host knows does not read.
bool Read(const SnippetNode& node, Incoming& out) {
  out.node = &node;
  const ElementTypeInfo* info = FindElementTag(node.name);
  out.type = info ? info->type : 0;
  for (const auto& [name, text] : node.attributes) {
    // Attributes of an unknown tag are not decoded, so they cannot make the snippet fail, but its
    // children are still read below.
    if (!info) break;
    ScriptID id = 0;
    if (!ReadAttributeID(name, id)) return false;
    if (id == kSelfAttribute) {
      // Self is kept as plain text and does not go through DecodeFVXValue, which could refuse it
      // or read it as another kind of value.
      out.self = text;
      SetAttribute(out.attributes, id, ScriptData::String(text));
      continue;
    }
    std::optional<ScriptData> value = DecodeFVXValue(text);
    if (!value) return false;
    SetAttribute(out.attributes, id, std::move(*value));
  }
  // Sized once up front, so each child is decoded in place.
  out.children.resize(node.children.size());
  for (size_t i = 0; i < node.children.size(); ++i) {
    if (!Read(*node.children[i], out.children[i])) return false;
  }
  return true;
}

// Two interface pointers of one object may differ, so their bosses are compared; null matches
// nothing, not even null.
bool SameObject(IQzUnknown* a, IQzUnknown* b) { return a && b && Boss::Of(a) == Boss::Of(b); }

}  // namespace

// Walks one snippet into the document. The policy's calls are balanced on
// every path: nothing in the walk fails once the snippet has been read.
class SnippetWalk {
 public:
  SnippetWalk(FVXImportSession& session, IFVXImportPolicy* policy) : session_(session), policy_(policy) {}

  void Walk(const Incoming& node, IDOMElement* current, int level) {
    // The policy gets a copy it may change; the node keeps what the snippet said.
    DOMAttributeList attributes = node.attributes;
    ElementDisposition disposition;
    // The choice is read from the disposition; the answer repeats it.
    static_cast<void>(policy_->GetElementDisposition(node.type, node.node->name, attributes, disposition));
    switch (disposition.GetChoice()) {
      // The node leaves no element and its children go to the parent it would have had. A snippet
      // root passed over at level 1 thus has its children offered at level 2, directly under the
      // import's root. With kNoChoice the children are not visited at all.
      case ElementDisposition::kPassOver:
        for (const Incoming& child : node.children) Walk(child, current, level + 1);
        break;
      case ElementDisposition::kCreateInCurrent: Place(node, attributes, current, level); break;
      case ElementDisposition::kCreateUnder: Place(node, attributes, disposition.GetParent(), level); break;
      case ElementDisposition::kNoChoice: break;
    }
    policy_->OnElementEnd(node.type, node.node->name);
  }

  const FVXImportNames& Names() const { return names_; }

 private:
  void Place(const Incoming& node, const DOMAttributeList& attributes, IDOMElement* parent, int level) {
    // An unknown tag or a missing parent drops the node with its children, before any of the
    // creation callbacks, so none is left unpaired.
    if (node.type == 0 || !parent) return;
    IDataBase* db = GetDataBase(parent);
    DOMAttributeList unresolved;
    FVXImportHelper helper(node.type, session_.ResolveAll(attributes, db, &unresolved), Children(node, db));
    policy_->OnElementCreateBegin(node.type, helper.GetResolvedAttributes());
    // An element answered here comes with a reference that the pointer takes over, and counts as
    // matched. Null leaves the creation to the host, with the attributes as the helper holds them
    // after the policy's turn.
    QPtr<IDOMElement> element(policy_->OnElementCreate(parent, helper));
    const bool matched = static_cast<bool>(element);
    if (!element) element.reset(parent->CreateChildElement(node.type, helper.GetResolvedAttributes()));
    if (element) {
      policy_->OnElementCreated(parent, element.get(), matched ? kTrue : kFalse);
      // Done before the children are walked, so a child can already refer to this element by its
      // Self.
      Remember(node, element.get(), unresolved, helper.GetRecordUnresolvedReference() != kFalse);
      // Level 2 means a direct child of the snippet's root. Only these names, in snippet order,
      // are reported to OnImportEnd.
      if (level == 2 && !node.self.IsEmpty()) names_.push_back(std::make_shared<const WideString>(node.self));
      for (const Incoming& child : node.children) Walk(child, element.get(), level + 1);
    } else {
      policy_->OnElementNotCreated(parent, node.type);
    }
    policy_->OnElementCreateEnd(node.type, element.get());
  }

  std::vector<FVXImportHelper::IncomingChild> Children(const Incoming& node, IDataBase* db) {
    std::vector<FVXImportHelper::IncomingChild> children;
    for (const Incoming& child : node.children) {
      // These values only show the policy what is coming, so unresolved ones are not collected;
      // the child's own Place resolves them again and records them.
      if (child.type != 0) children.push_back({child.type, session_.ResolveAll(child.attributes, db, nullptr)});
    }
    return children;
  }

  void Remember(const Incoming& node, IDOMElement* element, const DOMAttributeList& unresolved, bool record) {
    if (!node.self.IsEmpty()) {
      element->AddRef();
      // When a Self occurs twice in a run, the later element replaces the earlier one as the
      // target.
      session_.placed_[node.self].reset(element);
    }
    if (!record) return;
    for (const DOMAttribute& attribute : unresolved) {
      // Every open entry owns a reference of its own, so the element outlives the walk until the
      // entry is settled or the run ends.
      element->AddRef();
      session_.open_.push_back({QPtr<IDOMElement>(element), attribute.id, attribute.value});
    }
  }

  FVXImportSession& session_;
  IFVXImportPolicy* policy_;
  FVXImportNames names_;
};

void FVXImportSession::NotePrepared(IQzStream* stream, IFVXImportContext* context) {
  if (!stream || !context) return;
  // Removing the older entry first leaves at most one context per stream, the latest.
  std::erase_if(prepared_, [&](const Prepared& p) { return SameObject(p.stream.get(), stream); });
  stream->AddRef();
  context->AddRef();
  prepared_.push_back({QPtr<IQzUnknown>(stream), QPtr<IFVXImportContext>(context)});
}

void FVXImportSession::Begin() { ++depth_; }

// Only the End that brings the depth to 0 forgets. Between ImportBegin and ImportEnd an import
// goes from 1 to 2 and back, so the next snippet still sees what was placed; a lone import goes
// from 0 to 1 to 0 and forgets at once.
void FVXImportSession::End() {
  if (depth_ == 0) return;
  if (--depth_ == 0) Forget();
}

void FVXImportSession::Forget() {
  prepared_.clear();
  placed_.clear();
  open_.clear();
}

HostError FVXImportSession::Import(IDOMElement* root, IQzUnknown* policyObject, IQzStream* stream) {
  QPtr<IFVXImportContext> context;
  for (auto it = prepared_.begin(); it != prepared_.end(); ++it) {
    if (!SameObject(it->stream.get(), stream)) continue;
    // The context is moved out before its entry is erased. The entry is used up even if a check
    // below fails, so the stream must be prepared again before another try.
    context = std::move(it->context);
    prepared_.erase(it);
    break;
  }
  if (!context || !context->GetRoot()) return kFVXImportNotAvailableError;
  QPtr<IFVXImportPolicy> policy(policyObject, IID_IFVXIMPORTPOLICY);
  if (!root || !policy) return kFailure;
  if (!policy->AcceptsSnippetType(QzString(context->GetSnippetType()))) return kFVXNotASnippetError;

  Begin();
  // The document's resources are asked about again and again while a
  // snippet is placed; held, they are not rebuilt from their data each time.
  const std::vector<QPtr<IDOMElement>> resources = root->GetChildren();
  policy->OnImportBegin(root);
  Incoming tree;
  HostError result = kSuccess;
  // The whole tree is decoded before the first element is placed, so a bad value leads to
  // OnImportAbort with the document untouched by the walk.
  if (!Read(*context->GetRoot(), tree)) {
    policy->OnImportAbort();
    result = kFVXBadValueError;
  } else {
    SnippetWalk walk(*this, policy.get());
    walk.Walk(tree, root, 1);
    // Settles references to elements that came later in the same snippet; those still open wait
    // for the next snippet of the run.
    ResolveOpenReferences();
    result = policy->OnImportEnd(walk.Names());
  }
  End();
  return result;
}

UID FVXImportSession::Target(const WideString& self, IDataBase* db) {
  if (!db || self.IsEmpty()) return kInvalidUID;
  auto inDocument = [db](IQzUnknown* element) {
    // A remembered or registered element may belong to another document or no longer exist in this
    // one. Either gives kInvalidUID, and the search moves on to the next source.
    return element && GetDataBase(element) == db && db->IsValidUID(GetUID(element)) ? GetUID(element) : kInvalidUID;
  };
  if (const auto found = placed_.find(self); found != placed_.end()) {
    if (const UID uid = inDocument(found->second.get())) return uid;
  }
  if (QPtr<IIDRegistry> registry = QueryIDRegistry(); registry) {
    QPtr<IDOMElement> registered(registry->QueryElement(self));
    if (const UID uid = inDocument(registered.get())) return uid;
  }
  return FindBySelf(db, self);
}

std::optional<ScriptData> FVXImportSession::Resolve(const ScriptData& value, IDataBase* db) {
  switch (value.GetKind()) {
    case ScriptData::Kind::kObject: {
      // A reference that already carries a UID is taken as it is; only one known by its Self text
      // is looked up.
      if (value.GetObject() != kInvalidUID) return value;
      const UID target = Target(value.GetObjectSelf(), db);
      if (target == kInvalidUID) return std::nullopt;
      return ScriptData::Object(target);
    }
    case ScriptData::Kind::kList: {
      std::vector<ScriptData> items;
      for (const ScriptData& item : value.GetList()) {
        std::optional<ScriptData> resolved = Resolve(item, db);
        // Lists and records resolve as a whole: with one of three references missing, the entire
        // value is reported as unresolved rather than shortened.
        if (!resolved) return std::nullopt;
        items.push_back(std::move(*resolved));
      }
      return ScriptData::List(std::move(items));
    }
    case ScriptData::Kind::kRecord: {
      ScriptRecord fields;
      for (const ScriptField& field : value.GetRecord()) {
        std::optional<ScriptData> resolved = Resolve(field.value, db);
        if (!resolved) return std::nullopt;
        fields.push_back({field.id, std::move(*resolved)});
      }
      return ScriptData::Record(std::move(fields));
    }
    default: return value;
  }
}

DOMAttributeList FVXImportSession::ResolveAll(const DOMAttributeList& attributes, IDataBase* db,
                                              DOMAttributeList* unresolved) {
  DOMAttributeList resolved;
  for (const DOMAttribute& attribute : attributes) {
    if (std::optional<ScriptData> value = Resolve(attribute.value, db)) {
      resolved.push_back({attribute.id, std::move(*value)});
    } else if (unresolved) {
      // The original value is kept, not a partly resolved one, so a later try starts from the
      // snippet's own references.
      unresolved->push_back(attribute);
    }
  }
  return resolved;
}

void FVXImportSession::ResolveOpenReferences() {
  // True removes the entry and false keeps it open. An element that no longer has a database is
  // dropped, as nothing can be set on it.
  std::erase_if(open_, [this](Unresolved& open) {
    IDataBase* db = GetDataBase(open.element.get());
    if (!db) return true;
    std::optional<ScriptData> value = Resolve(open.value, db);
    if (!value) return false;
    // A protected element refuses the change as it refused the rest.
    static_cast<void>(open.element->SetAttributes({{open.attribute, std::move(*value)}}, 1));
    return true;
  });
}

}  // namespace host
