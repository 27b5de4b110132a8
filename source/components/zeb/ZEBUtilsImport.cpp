// The import side of ZEBUtils, and the questions about workspace resources
// and their references that come with it.
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "platform/host/FVXScriptUtils.h"
#include "platform/host/FVXService.h"
#include "platform/host/FrontDocument.h"
#include "platform/host/HostIDs.h"
#include "platform/host/IDRegistry.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/ScriptIDs.h"
#include "platform/host/Session.h"
#include "platform/host/SwatchUtils.h"
#include "platform/host/Workspace.h"
#include "source/components/zeb/IZEBImportResultsData.h"
#include "source/components/zeb/IZEBLinkUtils.h"
#include "source/components/zeb/IZEBPackageUtils.h"
#include "source/components/zeb/ScriptStateMagicCookieImpl.h"
#include "source/components/zeb/ZEBAssert.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBResourceKinds.h"
#include "source/components/zeb/ZEBUtils.h"

using host::QPtr;

namespace {

using Cookie = std::unique_ptr<IZEBUtils::ScriptStateMagicCookie>;

// Resource kinds the host knows beyond the plug-in's own.
constexpr uint32_t kTableStylesTypeID = 0xCD12;

QPtr<IDOMElement> ElementOf(IDataBase* db, UID uid) {
  return QPtr<IDOMElement>(db ? static_cast<IDOMElement*>(db->Instantiate(uid, IID_IDOMELEMENT)) : nullptr);
}

// The element of a document root answered by a front-document utility.
QPtr<IDOMElement> FrontRoot(IQzUnknown* answer) {
  QPtr<IQzUnknown> document(answer);
  return QPtr<IDOMElement>(document.get(), IID_IDOMELEMENT);
}

// The front layout's document is tried first, and the front document only when that gives no
// element. The result is null when neither does, so callers must test it.
QPtr<IDOMElement> FrontDocumentRoot() {
  QPtr<ILayoutUtils> layout(static_cast<ILayoutUtils*>(UtilsBoss::QueryUtils(IID_ILAYOUTUTILS)));
  if (QPtr<IDOMElement> root = FrontRoot(layout ? layout->QueryFrontLayoutDocument() : nullptr)) return root;
  QPtr<IDocumentUtils> documents(static_cast<IDocumentUtils*>(UtilsBoss::QueryUtils(IID_IDOCUMENTUTILS)));
  return FrontRoot(documents ? documents->QueryFrontDocument() : nullptr);
}

// The Self texts of the elements of the UIDs; a UID without one has the
// empty text, and "domElem" is reported for it.
std::set<WideString> SelfTexts(const UIDList& items) {
  std::set<WideString> selfs;
  for (size_t i = 0; i < items.Length(); ++i) {
    QPtr<IDOMElement> element(static_cast<IDOMElement*>(items.GetRef(i).Instantiate(IID_IDOMELEMENT)));
    ZEB_ASSERT(element, "domElem");
    selfs.insert(host::GetSelf(element.get()));
  }
  return selfs;
}

void AppendAll(UIDList& to, const UIDList& from) {
  for (UID uid : from.UIDs()) to.Append(uid);
}

// A registered element stands when it is still an object of the document.
bool StandsIn(IDOMElement* known, IDataBase* db) {
  // The database is compared before the UID is tested, because a UID means something only within
  // its own database: the same number may be a live object in another document.
  return known && db && GetDataBase(known) == db && db->IsValidUID(GetUID(known));
}

// objectStyles must match the interface that container was queried for, since the static_cast
// checks nothing at run time.
void AppendHierarchyBelowRoot(IQzUnknown* container, bool objectStyles, UIDList& out) {
  UIDList listed(GetDataBase(container));
  if (objectStyles) {
    static_cast<IObjectStyleGroup*>(container)->GetStyleHierarchy(listed, IID_IOBJECTSTYLEDATA);
  } else {
    static_cast<IStyleGroupManager*>(container)->GetStyleHierarchy(listed, IID_ISTYLEINFO);
  }
  // Index 0 is the root of the hierarchy and is left out: a list of root, A, B adds A and B, and
  // an empty list adds nothing.
  for (size_t i = 1; i < listed.Length(); ++i) out.Append(listed[i]);
}

}  // namespace

// ---- Importing ----

HostError ZEBUtils::ImportResources(IQzStream* stream, IDOMElement* root, ClassID policy, uint32_t options) {
  // The provider must outlive the import, which pulls its streams from it one at a time. Links are
  // updated only after a successful import that brought something in from a stream with file data.
  QPtr<IZEBPackageUtils> packages(static_cast<IZEBPackageUtils*>(UtilsBoss::QueryUtils(IID_IZEBPACKAGEUTILS)));
  std::unique_ptr<zeb::ImportStreamProvider> provider = packages ? packages->CreateStreamProvider(stream) : nullptr;
  if (!provider) {
    ZEB_ASSERT(false, "streamProvider");
    return kZEBCannotReadResourceFileError;
  }
  ImportResults results;
  HostError result = ImportZEBResourceFile(provider.get(), root, policy, options, &results);
  QPtr<IQzUnknown> fileData(stream, IID_IFILESTREAMDATA);
  if (result != kSuccess || !(options & kImportUpdateAssetLinks) || !fileData) return result;
  const bool broughtAny = !results.imported.IsEmpty() || !results.newItems.IsEmpty();
  // The caller's class counts, not the defaulted one.
  if (!broughtAny || policy == kZEBResTargetImportPolicyBoss) return result;
  QPtr<IZEBLinkUtils> links(static_cast<IZEBLinkUtils*>(UtilsBoss::QueryUtils(IID_IZEBLINKUTILS)));
  if (links) result = links->UpdateAssetLinks(stream, results.imported, results.newItems, 0, 0);
  return result;
}

// The kind is ignored, so it does not narrow what is imported. A null root stands for the front
// document; if there is none, null is passed on and ImportZEBResourceFile refuses it.
HostError ZEBUtils::ImportResourcesOfType(uint32_t, IQzStream* stream, IDOMElement* root, ClassID policy,
                                          uint32_t options) {
  // Held for the call rather than borrowed from the document: a host object
  // is sure to live only while it is referenced.
  QPtr<IDOMElement> front;
  if (!root) {
    front = FrontDocumentRoot();
    ZEB_ASSERT(front, "iRootElement != nil");
    root = front.get();
  }
  return ImportResources(stream, root, policy, options);
}

// Runs one import session over the provider's streams, gathering UIDs and names as it goes. An
// error stops the loop, yet what earlier streams brought in is still mapped and reported. A policy
// that cannot be made costs only its own stream.
HostError ZEBUtils::ImportZEBResourceFile(zeb::ImportStreamProvider* provider, IDOMElement* root, ClassID policy,
                                          uint32_t, ImportResults* results) {
  if (!provider || !root) {
    ZEB_ASSERT(false, "streamProvider && iRootElement");
    return kFailure;
  }
  QPtr<IFVXService> fvx = host::QueryFVXService();
  if (!fvx) return kFailure;
  const Cookie cookie(CreateScriptStateMagicCookie());
  IDataBase* db = GetDataBase(root);
  UIDList imported(db);
  UIDList newItems(db);
  FVXImportNames allNames;
  FVXImportNames streamNames;
  HostError result = kSuccess;
  bool passedOver = false;

  // The loop is left by break rather than return, so that ImportEnd below still runs after a
  // failure.
  fvx->ImportBegin();
  while (result == kSuccess) {
    QPtr<IQzStream> stream(provider->Next());
    if (!stream) break;
    // Seeking to the end gives the length, so 0 means an empty stream, which is passed over
    // without counting as a failure. Without the seek back, Prepare would start at the end.
    if (stream->Seek(0, kSeekFromEnd) == 0) continue;
    stream->Seek(0, kSeekFromStart);
    // This changes the parameter itself, so the default carries over to later streams and is what
    // results->policyClass reports. When no stream has content, a policy of 0 is reported as 0.
    if (policy == 0) policy = kZEBImportPolicyBoss;

    QPtr<IFVXImportContext> context(
        static_cast<IFVXImportContext*>(CreateObject(kFVXImportContextBoss, IID_IFVXIMPORTCONTEXT)));
    result = context ? fvx->Prepare(stream.get(), context.get()) : kFailure;
    if (result != kSuccess) {
      stream->Close();
      break;
    }
    QPtr<IFVXImportPolicy> importPolicy(static_cast<IFVXImportPolicy*>(CreateObject(policy, IID_IFVXIMPORTPOLICY)));
    if (!importPolicy) {
      ZEB_ASSERT(false, "ZEBUtils::ImportZEBResourceFile() - Could not create import policy!");
      // The other streams still come in, but the call does not report success.
      passedOver = true;
      stream->Close();
      continue;
    }
    // A policy without this interface can still import, but its stream then adds no UIDs to the
    // results.
    QPtr<IZEBImportResultsData> data(importPolicy.get(), IID_IZEBIMPORTRESULTSDATA);
    if (data) {
      // The lists start empty for each stream, while the names handed in are those read back from
      // the one before. Names therefore carry over between streams and UIDs do not.
      data->SetImportedItems(UIDList(db));
      data->SetNewItems(UIDList(db));
      data->SetNames(streamNames);
    }
    result = fvx->Import(root, importPolicy.get(), stream.get(), 0, 0, 0);
    if (result == kSuccess && data) {
      UIDList streamImported;
      UIDList streamNew;
      data->GetImportedItems(streamImported);
      data->GetNewItems(streamNew);
      data->GetNames(streamNames);
      AppendAll(imported, streamImported);
      AppendAll(newItems, streamNew);
    }
    stream->Close();
    if (result == kSuccess) {
      // A name gathered earlier is dropped once an item with that Self has come in. Say stream 1
      // left the names A and B, and stream 2 imports an item whose Self is A: only B stays, and
      // then stream 2's own names are added, to be compared when a later stream succeeds.
      const std::set<WideString> selfs = SelfTexts(imported);
      std::erase_if(allNames, [&](const auto& name) { return name && selfs.contains(*name); });
      allNames.insert(allNames.end(), streamNames.begin(), streamNames.end());
    }
  }
  // This runs after a failed stream too, for the names of the streams before it, and while the
  // import session is still open.
  if (!allNames.empty()) MapImportedResourcesToElements(root, allNames);
  fvx->ImportEnd();

  if (results) {
    results->imported = imported;
    results->newItems = newItems;
    results->policyClass = policy;
  }
  return result == kSuccess && passedOver ? kFailure : result;
}

// Registers under each name the child of root that has the same type and plain name. Names that
// are unset, cannot be split or match no child are passed over.
void ZEBUtils::MapImportedResourcesToElements(IDOMElement* root, const FVXImportNames& names) {
  if (!root) return;
  const std::vector<QPtr<IDOMElement>> children = root->GetChildren();
  QPtr<IIDRegistry> registry = host::QueryIDRegistry();
  QPtr<IFVXScriptUtils> scriptUtils(static_cast<IFVXScriptUtils*>(UtilsBoss::QueryUtils(IID_IFVXSCRIPTUTILS)));
  if (!registry) return;
  IDataBase* db = GetDataBase(root);
  // Each name finds what FindChildElement would, without reading every child again.
  std::map<std::pair<ScriptID, WideString>, IDOMElement*> firstByName;
  {
    const Cookie cookie(new ScriptStateMagicCookieImpl());
    for (const QPtr<IDOMElement>& child : children) {
      ScriptData name;
      if (!child->GetAttribute(kNameAttribute, name)) continue;
      // When two children share a type and a name, try_emplace keeps the first. The map only
      // borrows its pointers: the references are held by children, which must outlive it.
      firstByName.try_emplace({child->GetElementType(), name.GetString()}, child.get());
    }
  }
  for (const auto& name : names) {
    if (!name) continue;
    ScriptID type = 0;
    WideString plainName;
    const bool split = scriptUtils && scriptUtils->SplitElementName(*name, type, plainName);
    ZEB_ASSERT(split, "result == kTrue");
    // A half-split name could find the wrong element.
    if (!split) continue;
    const auto found = firstByName.find({type, plainName});
    IDOMElement* child = found == firstByName.end() ? nullptr : found->second;
    if (!child) continue;
    // An entry that still stands is kept, even when it is a different element from the child found
    // here.
    QPtr<IDOMElement> known(registry->QueryElement(*name));
    // The registry lasts the session: an entry for another document, or for
    // an element since deleted, no longer says anything here.
    if (!StandsIn(known.get(), db)) registry->Register(*name, child);
  }
}

// Gives the first match in list order, or null. The child carries a reference of its own, so it
// outlives the vector and the caller must release it.
IDOMElement* ZEBUtils::FindChildElement(const std::vector<QPtr<IDOMElement>>& children, ScriptID type,
                                        const WideString& plainName) {
  const Cookie cookie(new ScriptStateMagicCookieImpl());
  for (const QPtr<IDOMElement>& child : children) {
    if (child->GetElementType() != type) continue;
    ScriptData name;
    if (!child->GetAttribute(kNameAttribute, name) || name.GetString() != plainName) continue;
    child->AddRef();
    return child.get();
  }
  return nullptr;
}

// The caller owns the new object. The methods here hold it in a Cookie, so it is deleted on every
// return path.
IZEBUtils::ScriptStateMagicCookie* ZEBUtils::CreateScriptStateMagicCookie() { return new ScriptStateMagicCookieImpl(); }

// ---- Workspace resources and their references ----

void ZEBUtils::CollectScriptObjects(IDataBase* db, const ScriptData& value, std::vector<QPtr<IScript>>& out) {
  auto add = [&](const ScriptData& object) {
    if (!db || object.GetObject() == kInvalidUID) return;
    QPtr<IScript> script(static_cast<IScript*>(db->Instantiate(object.GetObject(), IID_ISCRIPT)));
    if (script) out.push_back(std::move(script));
  };
  if (value.IsObject()) {
    add(value);
    return;
  }
  if (value.GetKind() != ScriptData::Kind::kList) return;
  // Only one level is read. A list of two records with one object field each gives two scripts,
  // while objects placed straight in the list, or lists inside a field, are passed over.
  for (const ScriptData& item : value.GetList()) {
    if (item.GetKind() != ScriptData::Kind::kRecord) continue;
    for (const ScriptField& field : item.GetRecord()) {
      if (field.value.IsObject()) add(field.value);
    }
  }
}

// typeID is both the interface asked of the workspace and the switch value, which is why each case
// may cast the container to its own type. Resources are appended to out.
void ZEBUtils::CollectWorkspaceResources(IQzUnknown* workspace, uint32_t typeID, UIDList& out) {
  QPtr<IQzUnknown> container(workspace ? workspace->QueryInterface(typeID) : nullptr);
  if (!container) return;
  switch (typeID) {
    case zeb::kParagraphStylesTypeID:
    case zeb::kCharacterStylesTypeID:
      AppendHierarchyBelowRoot(container.get(), false, out);
      return;
    case zeb::kObjectStylesTypeID:
      AppendHierarchyBelowRoot(container.get(), true, out);
      return;
    case zeb::kSwatchesTypeID: {
      auto* list = static_cast<ISwatchList*>(container.get());
      QPtr<ISwatchUtils> utils(static_cast<ISwatchUtils*>(UtilsBoss::QueryUtils(IID_ISWATCHUTILS)));
      for (int32_t i = 0; i < list->GetCount(); ++i) {
        const UID swatch = list->GetNthSwatchUID(i);
        // Without ISwatchUtils the protection cannot be checked, and then no swatch is listed.
        if (utils && !utils->IsProtected(UIDRef(GetDataBase(workspace), swatch))) out.Append(swatch);
      }
      return;
    }
    case zeb::kStrokeStylesTypeID: {
      auto* group = static_cast<IStrokeStyleGroup*>(container.get());
      for (int32_t i = 0; i < group->GetCount(); ++i) {
        ClassID cls = 0;
        UID style = kInvalidUID;
        if (group->GetNthEntry(i, cls, style) && style != kInvalidUID) out.Append(style);
      }
      return;
    }
    // Table styles and the host's other indexed kinds (0x4204, 0x4207) have
    // no container here that lists its entries by index.
    case kTableStylesTypeID:
    default:
      return;
  }
}

// Searches the resources of typeIDs for references to the kinds in candidates. A kind that is
// found moves from candidates to the result: with A, B and C as candidates and a reference to a B,
// the result is B, and A and C remain.
std::vector<uint32_t> ZEBUtils::GetDependentResourceTypes(IQzUnknown* workspace, const std::vector<uint32_t>& typeIDs,
                                                          std::vector<uint32_t>& candidates) {
  std::vector<uint32_t> dependent;
  const Cookie cookie(CreateScriptStateMagicCookie());
  IDataBase* db = GetDataBase(workspace);
  for (uint32_t typeID : typeIDs) {
    if (candidates.empty()) break;
    UIDList resources(db);
    CollectWorkspaceResources(workspace, typeID, resources);
    for (UID uid : resources.UIDs()) {
      if (candidates.empty()) break;
      QPtr<IDOMElement> element = ElementOf(db, uid);
      if (!element) continue;
      for (const DOMAttribute& attribute : element->GetAttributes()) {
        std::vector<QPtr<IScript>> objects;
        CollectScriptObjects(db, attribute.value, objects);
        for (const QPtr<IScript>& object : objects) {
          // From the last to the first, so that taking one out skips none.
          for (size_t i = candidates.size(); i > 0; --i) {
            const uint32_t candidate = candidates[i - 1];
            // For the kind being walked itself, a reference to any object is enough; another kind
            // must be confirmed by IsWorkspaceResource for that object's UID.
            if (candidate != typeID && !IsWorkspaceResource(workspace, GetUID(object.get()), candidate)) continue;
            dependent.push_back(candidate);
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i - 1));
          }
        }
      }
    }
  }
  return dependent;
}

// forget() takes each pointer out of its QPtr without releasing it, so the caller must release
// what is appended to out. A UID without an element leaves out unchanged.
void ZEBUtils::GetReferencedObjects(IDataBase* db, UID uid, std::vector<IScript*>& out) {
  const Cookie cookie(CreateScriptStateMagicCookie());
  QPtr<IDOMElement> element = ElementOf(db, uid);
  if (!element) return;
  for (const DOMAttribute& attribute : element->GetAttributes()) {
    std::vector<QPtr<IScript>> objects;
    CollectScriptObjects(db, attribute.value, objects);
    for (QPtr<IScript>& object : objects) out.push_back(object.forget());
  }
}
