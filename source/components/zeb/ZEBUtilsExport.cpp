// The export side of ZEBUtils.
#include <algorithm>
#include <map>

#include "platform/host/DataLinks.h"
#include "platform/host/FVXService.h"
#include "platform/host/HostData.h"
#include "platform/host/HostIDs.h"
#include "platform/host/Session.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/ScriptIDs.h"
#include "platform/host/StreamUtil.h"
#include "platform/tqs/CoreFileUtils.h"
#include "source/components/zeb/IJobBagPrefs.h"
#include "source/components/zeb/IZEBExportPolicyData.h"
#include "source/components/zeb/ZEBAssert.h"
#include "source/components/zeb/ZEBConversions.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBResourceKinds.h"
#include "source/components/zeb/ZEBUtils.h"

using host::QPtr;

namespace {

// The FVX export's flags for resource snippets.
constexpr int32_t kFVXExportFlags = 1;
// Type and creator "????" of the files written and read.
constexpr uint32_t kAnyType = 0x3F3F3F3F;

QPtr<IFVXExportPolicy> MakeExportPolicy() {
  return QPtr<IFVXExportPolicy>(static_cast<IFVXExportPolicy*>(CreateObject(kZEBExportPolicyBoss, IID_IFVXEXPORTPOLICY)));
}

// Selects the pass of a resource export policy: true collects, false writes.
void SetCollectPass(IFVXExportPolicy* policy, bool collect) {
  QPtr<IBoolData> boolData(policy, IID_IBOOLDATA);
  ZEB_ASSERT(boolData, "iBoolData");
  if (boolData) boolData->Set(collect ? kTrue : kFalse);
}

QPtr<IZEBExportPolicyData> PolicyData(IFVXExportPolicy* policy) {
  QPtr<IZEBExportPolicyData> data(policy, IID_IZEBEXPORTPOLICYDATA);
  ZEB_ASSERT(data, "policyData");
  return data;
}

// The job-bag preferences' export options must ask for the expanded
// structure; they are checked, not handed to the export.
void CheckExportOptions() {
  QPtr<IJobBagPrefs> prefs(GetExecutionContextSession(), IID_IJOBBAGPREFS);
  ZEB_ASSERT(!prefs || FVXOptions(prefs->GetExportOptions()).IsExpandedStructure(), "wrong exportOptions");
}

HostError RunExport(const std::vector<IDOMElement*>& elements, IFVXExportPolicy* policy, IQzStream* stream) {
  QPtr<IFVXService> fvx = host::QueryFVXService();
  return fvx ? fvx->Export(elements, policy, stream, kFVXExportFlags) : kFailure;
}

// The DOM elements of the UIDs, one reference each; UIDs without one are left out.
std::vector<QPtr<IDOMElement>> ElementsOf(const UIDList& uids) {
  std::vector<QPtr<IDOMElement>> elements;
  for (size_t i = 0; i < uids.Length(); ++i) {
    QPtr<IDOMElement> element(static_cast<IDOMElement*>(uids.GetRef(i).Instantiate(IID_IDOMELEMENT)));
    if (element) elements.push_back(std::move(element));
  }
  return elements;
}

std::vector<IDOMElement*> Raw(const std::vector<QPtr<IDOMElement>>& elements) {
  std::vector<IDOMElement*> raw;
  for (const QPtr<IDOMElement>& element : elements) raw.push_back(element.get());
  return raw;
}

// Finds the kind of an element. A cache by class saves asking every kind,
// but one class can hold resources of two kinds (character and paragraph
// styles), so a cached kind is asked to confirm before it is taken.
class KindFinder {
 public:
  explicit KindFinder(const std::vector<QPtr<IZEBResourceType>>& kinds) : kinds_(kinds) {}

  IZEBResourceType* Find(IDOMElement* element) {
    const UIDRef ref = GetUIDRef(element);
    if (!ref.GetDataBase() || ref.GetUID() == kInvalidUID) return nullptr;
    const ClassID cls = GetClass(element);
    if (const auto cached = cache_.find(cls); cached != cache_.end() && cached->second->HandlesResource(ref)) {
      return cached->second;
    }
    for (const QPtr<IZEBResourceType>& kind : kinds_) {
      if (kind->HandlesResource(ref)) return cache_[cls] = kind.get();
    }
    return nullptr;
  }

 private:
  const std::vector<QPtr<IZEBResourceType>>& kinds_;
  std::map<ClassID, IZEBResourceType*> cache_;
};

std::string FileNameOf(IZEBResourceType* kind) {
  QzString name;
  kind->GetFileName(true, name);
  return name.GetText().ToUTF8();
}

}  // namespace

namespace zeb {

WideString AssetName(uint32_t number, const FVFile& linkedFile) {
  WideString name(kAssetNamePrefix);
  name.Append(WideString::FromUTF8(zeb::DecimalText(number)));
  const std::u16string leaf = linkedFile.GetFileName().Units();
  const size_t dot = leaf.rfind(u'.');
  if (dot == std::u16string::npos) return name;
  const std::u16string extension = leaf.substr(dot);
  // The name becomes part of an entry path and of the manifest: nothing in
  // it may lead elsewhere, nor be a character the manifest cannot hold.
  const bool control = std::any_of(extension.begin(), extension.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; });
  if (control || extension.find_first_of(u"/\\") != std::u16string::npos ||
      extension.find(u"..") != std::u16string::npos) {
    return name;
  }
  return name.Append(WideString(extension));
}

}  // namespace zeb

// ---- One snippet ----

HostError ZEBUtils::ExportResourcesAsFVX(IQzStream* stream, IZEBResourceType* kind,
                                         const std::vector<IDOMElement*>& elements, ResourceDependencyHandler* handler) {
  ZEB_ASSERT(stream && kind, "stream && resourceType");
  if (!stream || !kind) return kFailure;
  ZEB_ASSERT(!elements.empty(), "!resources.empty()");
  CheckExportOptions();
  QPtr<IFVXExportPolicy> policy = MakeExportPolicy();
  if (!policy) return kFailure;
  if (QPtr<IZEBExportPolicyData> data = PolicyData(policy.get()); data) {
    data->SetHandler(handler);
    data->SetResolveReferences(kFalse);
  }
  SetCollectPass(policy.get(), false);
  return RunExport(elements, policy.get(), stream);
}

HostError ZEBUtils::CollectResourceDependencies(const std::vector<IDOMElement*>& elements,
                                                ResourceDependencyHandler& handler) {
  QPtr<IQzStream> scratch(static_cast<IQzStream*>(CreateObject(kScratchStreamBoss, IID_ISCRATCHSTREAM)));
  QPtr<IFVXExportPolicy> policy = MakeExportPolicy();
  if (policy) {
    SetCollectPass(policy.get(), true);
    if (QPtr<IZEBExportPolicyData> data = PolicyData(policy.get()); data) data->SetHandler(&handler);
  }
  CheckExportOptions();
  const HostError result = RunExport(elements, policy.get(), scratch.get());
  // The policy stops every collecting export once it has the status.
  return handler.GetCollectStatus() != 0 ? result : kSuccess;
}

HostError ZEBUtils::CollectDependencyInfo(const std::vector<IDOMElement*>& elements,
                                          const std::vector<QPtr<IZEBResourceType>>& kinds,
                                          std::vector<ResourceMetaInfo>& records) {
  KindFinder finder(kinds);
  for (IDOMElement* element : elements) {
    IZEBResourceType* kind = finder.Find(element);
    ZEB_ASSERT(kind, "errCode == kSuccess");
    if (!kind) return kFailure;
    ZEB_ASSERT(element, "domElem");
    ScriptData self;
    std::string name;
    if (element->GetAttribute(kSelfAttribute, self)) name = self.GetString().ToUTF8();
    element->AddRef();
    kind->AddRef();
    records.push_back({QPtr<IDOMElement>(element), QPtr<IZEBResourceType>(kind), name, "", FileNameOf(kind)});
  }
  return kSuccess;
}

// ---- One kind into a stream or a file ----

HostError ZEBUtils::ExportResourcesOfType(uint32_t typeID, const UIDList& resources, IQzStream* stream, uint32_t,
                                          UIDList* out) {
  QPtr<IZEBResourceType> kind(QueryResourceType(typeID));
  if (!kind) return kFailure;
  UIDList list = resources;
  if (list.IsEmpty()) {
    kind->CollectResources(list.GetDataBase(), list);
  } else {
    kind->AddDependentResources(list);
  }
  const std::vector<QPtr<IDOMElement>> elements = ElementsOf(list);
  if (elements.empty()) return kSuccess;
  QPtr<IFVXExportPolicy> policy = MakeExportPolicy();
  if (policy) {
    if (QPtr<IIntData> intData(policy.get(), IID_IINTDATA); intData) intData->Set(static_cast<int32_t>(typeID));
    // A policy left in its collecting pass would write nothing.
    SetCollectPass(policy.get(), false);
  } else {
    policy.reset(static_cast<IFVXExportPolicy*>(CreateObject(kDefaultFVXExportPolicyBoss, IID_IFVXEXPORTPOLICY)));
  }
  CheckExportOptions();
  const HostError result = RunExport(Raw(elements), policy.get(), stream);
  if (result == kSuccess && out) {
    if (QPtr<IZEBExportPolicyData> data(policy.get(), IID_IZEBEXPORTPOLICYDATA); data) data->GetUIDs(*out);
  }
  return result;
}

// Each file is written to a temporary file beside it and moved into place,
// so a failure leaves the file that was there as it was.
HostError ZEBUtils::ExportResourcesToFiles(IQzUnknown* document, const std::vector<uint32_t>& typeIDs,
                                           const std::vector<FVFile>& files) {
  using vendra::tqs::CoreFileUtils;
  IDataBase* db = GetDataBase(document);
  if (!document || !db || typeIDs.empty() || files.empty() || typeIDs.size() != files.size()) return kFailure;
  for (size_t i = 0; i < typeIDs.size(); ++i) {
    QPtr<IZEBResourceType> kind(QueryResourceType(typeIDs[i]));
    if (!kind) return kFailure;
    UIDList resources(db);
    kind->CollectResources(db, resources);
    if (resources.IsEmpty()) continue;
    vendra::tqs::TqFile temp;
    if (!CoreFileUtils::CreateTempFileBeside(files[i].GetTqFile(), temp)) return kFailure;
    HostError result = kFailure;
    if (QPtr<IQzStream> stream(StreamUtil::CreateFileStreamWrite(FVFile(temp), 10, kAnyType, kAnyType)); stream) {
      result = ExportResourcesOfType(typeIDs[i], resources, stream.get(), 0, nullptr);
      stream->Close();
      // What the close writes out can fail too, after every write was taken.
      if (result == kSuccess && stream->GetStreamState() == kStreamStateFailure) result = kFailure;
    }
    if (result == kSuccess &&
        !CoreFileUtils::MoveIntoPlace(temp, files[i].GetTqFile(), vendra::tqs::TqNewFileMode::kUmask)) {
      result = kFailure;
    }
    if (result != kSuccess) {
      static_cast<void>(temp.Delete());  // what is left of it is of no use
      return result;
    }
  }
  return kSuccess;
}

// ---- Job bags ----

namespace {

QPtr<IZEBPackageUtils> PackageUtils() {
  return QPtr<IZEBPackageUtils>(static_cast<IZEBPackageUtils*>(UtilsBoss::QueryUtils(IID_IZEBPACKAGEUTILS)));
}

// Makes and begins an exporter at `destination`; null when either fails.
ZEBSmartPtr<IZEBPackageUtils::Exporter> BeginExporter(const URI& destination, bool ucf) {
  ZEBSmartPtr<IZEBPackageUtils::Exporter> exporter;
  QPtr<IZEBPackageUtils> utils = PackageUtils();
  if (!utils || !utils->CreateExporter(exporter)) return nullptr;
  IZEBPackageUtils::ExportOptions options;
  options.ucf = ucf ? kTrue : kFalse;
  if (!exporter->Begin(destination, options)) return nullptr;
  return exporter;
}

// Commits the exporter after a success, and gives it up after a failure.
HostError EndExporter(IZEBPackageUtils::Exporter* exporter, HostError result) {
  if (result != kSuccess) {
    static_cast<void>(exporter->End(kFalse));  // nothing of a failed export is kept, whatever End says
    return result;
  }
  return exporter->End(kTrue) ? kSuccess : kFailure;
}

// The URI of the file behind a stream that StreamUtil opened.
bool StreamFileURI(IQzStream* stream, URI& uri) {
  QPtr<IFileStreamData> data(stream, IID_IFILESTREAMDATA);
  return data && zeb::FileToURI(data->GetFile(), uri);
}

}  // namespace

HostError ZEBUtils::ExternalizeDocument(IQzUnknown* document, IZEBPackageUtils::Exporter* exporter,
                                        const std::vector<uint32_t>& typeIDs, uint32_t flags) {
  ZEB_ASSERT(exporter, "ZEBUtils::ExternalizeDocument called with invalid exporter!");
  if (!exporter) return kFailure;
  // Refused before anything is written: no package of a refused export is wanted.
  ZEB_ASSERT(!(flags & kExternalizeAsLink), "Export Link not possible");
  if (flags & kExternalizeAsLink) return kFailure;
  std::vector<uint32_t> ids = typeIDs;
  if (ids.empty()) {
    for (const QPtr<IZEBResourceType>& kind : zeb::ListResourceTypes()) ids.push_back(zeb::ResourceTypeIDOf(kind.get()));
  }
  IDataBase* db = GetDataBase(document);
  UIDList selection(db);
  for (uint32_t id : ids) {
    QPtr<IZEBResourceType> kind(QueryResourceType(id));
    ZEB_ASSERT(kind, "resourceType");
    if (!kind) return kFailure;
    UIDList resources(db);
    kind->CollectResources(db, resources);
    for (UID uid : resources.UIDs()) selection.Append(uid);
  }
  ZEBSmartPtr<IZEBPackageUtils::Packager> packager;
  if (!exporter->AddNestedJobBag(WideString(zeb::kResourcesPackageID), FVPath(WideString(zeb::kResourcesPackagePath)),
                                 WideString(), kTrue, packager) ||
      !packager) {
    return kFailure;
  }
  HostError result = ExportResourcesToPackage(packager.Get(), selection);
  if (result == kSuccess && !packager->End(kTrue)) result = kFailure;
  packager.Reset();
  if (result == kSuccess && (flags & kExternalizeAssets)) {
    result = ExternalizeAssets(document, exporter, (flags & kExternalizeCopyAssets) != 0);
  }
  return result;
}

HostError ZEBUtils::ExternalizeAssets(IQzUnknown* document, IZEBPackageUtils::Exporter* exporter, bool copy) {
  IDataBase* db = GetDataBase(document);
  QPtr<IDataLinkList> links(db ? static_cast<IDataLinkList*>(db->Instantiate(db->GetRootUID(), IID_IDATALINKLIST))
                               : nullptr);
  if (!links) return kSuccess;
  QPtr<IZEBPackageUtils> utils = PackageUtils();
  uint32_t number = 1;
  for (int32_t i = 0; i < links->GetCount(); ++i) {
    QPtr<IDataLink> link(static_cast<IDataLink*>(links->GetNthLinkRef(i).Instantiate(IID_IDATALINK)));
    if (!link || link->GetStatus(0, 0, 0) != 0) continue;
    NameInfo info;
    WideString type;
    if (const HostError error = link->GetNameInfo(info, type); error != kSuccess) return error;
    const FVFile* file = info.GetFile();
    if (!file) return kFailure;
    if (!copy) {
      URI uri;
      if (!zeb::FileToURI(*file, uri)) return kFailure;
      continue;
    }
    const WideString name = zeb::AssetName(number++, *file);
    IQzStream* added = nullptr;
    const bool ok = exporter->AddFile(name, FVPath(WideString(zeb::kAssetsFolder).Append(name)), WideString(), kTrue,
                                      kTrue, added);
    QPtr<IQzStream> entry(added);
    if (!ok || !entry) return kFailure;
    QPtr<IQzStream> source(StreamUtil::CreateFileStreamRead(*file, 1, kAnyType, kAnyType));
    const bool copied = source && utils && utils->CopyStream(source.get(), entry.get());
    if (source) source->Close();
    entry->Close();
    if (!copied) return kFailure;
  }
  return kSuccess;
}

HostError ZEBUtils::ExportResourcesToPackage(IZEBPackageUtils::Packager* packager, const UIDList& selection) {
  ZEB_ASSERT(packager, "packager");
  if (!packager) return kFailure;
  const std::vector<QPtr<IZEBResourceType>> kinds = zeb::ListResourceTypes();
  KindFinder finder(kinds);
  const std::vector<QPtr<IDOMElement>> selected = ElementsOf(selection);
  std::vector<IDOMElement*> elements = Raw(selected);
  ResourceDependencyHandler handler;
  // A failed collecting pass leaves the snippets with the selected resources alone.
  if (CollectResourceDependencies(elements, handler) == kSuccess) {
    // What no kind handles (a kinsoku table, a grid) goes into no snippet,
    // so neither it nor the references to it are carried along.
    handler.KeepOnly([&](IDOMElement* element) { return finder.Find(element) != nullptr; });
    for (IDOMElement* element : handler.ReferencedElements()) elements.push_back(element);
  }
  // Each once, where it was first met, so every run writes the same.
  std::vector<IDOMElement*> unique;
  for (IDOMElement* element : elements) {
    if (std::find(unique.begin(), unique.end(), element) == unique.end()) unique.push_back(element);
  }
  std::vector<ResourceMetaInfo> records;
  if (CollectDependencyInfo(unique, kinds, records) != kSuccess) return kFailure;
  struct Group {
    IZEBResourceType* kind = nullptr;
    std::vector<IDOMElement*> elements;
  };
  std::map<uint32_t, Group> groups;
  for (const ResourceMetaInfo& record : records) {
    Group& group = groups[zeb::ResourceTypeIDOf(record.resourceType.get())];
    group.kind = record.resourceType.get();
    group.elements.push_back(record.element.get());
  }
  // The records keep the elements and kinds alive from here on.
  handler.SetMetaInfo(std::move(records));
  for (auto& [typeID, group] : groups) {
    std::erase_if(group.elements, [&](IDOMElement* element) { return !group.kind->IsWorkspaceResource(element); });
  }
  for (auto& [typeID, group] : groups) {
    if (const HostError result = WriteResourceTypeEntry(packager, group.kind, group.elements, handler);
        result != kSuccess) {
      return result;
    }
  }
  return kSuccess;
}

HostError ZEBUtils::WriteResourceTypeEntry(IZEBPackageUtils::Packager* packager, IZEBResourceType* kind,
                                           const std::vector<IDOMElement*>& elements,
                                           ResourceDependencyHandler& handler) {
  ZEB_ASSERT(kind, "iResourceType");
  if (!kind || !packager) return kFailure;
  QzString path;
  kind->GetFileName(true, path);
  if (path.GetText().IsEmpty()) return kFailure;
  QzString id;
  kind->GetElementName(id);
  IQzStream* added = nullptr;
  const bool ok = packager->AddFile(id.GetText(), FVPath(path.GetText()), WideString(), kTrue, kTrue, added);
  QPtr<IQzStream> stream(added);
  // An entry without its snippet would be registered empty.
  if (!ok || !stream) return kFailure;
  const HostError result = ExportResourcesAsFVX(stream.get(), kind, elements, &handler);
  stream->Close();
  return result;
}

HostError ZEBUtils::ExternalizeDocumentToFile(IQzUnknown* document, const std::vector<uint32_t>& typeIDs,
                                              const FVFile& file, uint32_t flags) {
  URI uri;
  if (!zeb::FileToURI(file, uri)) return kFailure;
  ZEBSmartPtr<IZEBPackageUtils::Exporter> exporter = BeginExporter(uri, false);
  if (!exporter) return kFailure;
  return EndExporter(exporter.Get(), ExternalizeDocument(document, exporter.Get(), typeIDs, flags));
}

HostError ZEBUtils::ExternalizeDocumentToStream(IQzUnknown* document, const std::vector<uint32_t>& typeIDs,
                                                IQzStream* stream, uint32_t flags) {
  URI uri;
  if (!StreamFileURI(stream, uri)) return kFailure;
  ZEBSmartPtr<IZEBPackageUtils::Exporter> exporter = BeginExporter(uri, true);
  if (!exporter) return kFailure;
  return EndExporter(exporter.Get(), ExternalizeDocument(document, exporter.Get(), typeIDs, flags));
}

HostError ZEBUtils::ExportResources(uint32_t, const UIDList& resources, IQzStream* stream) {
  URI uri;
  if (!StreamFileURI(stream, uri)) return kFailure;
  ZEBSmartPtr<IZEBPackageUtils::Exporter> exporter = BeginExporter(uri, true);
  if (!exporter) return kFailure;
  return EndExporter(exporter.Get(), ExportResourcesToPackage(exporter.Get(), resources));
}
