// The export side of ZEBUtils.
#include <algorithm>
#include <map>

#include "platform/host/FVXService.h"
#include "platform/host/HostData.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/ScriptIDs.h"
#include "platform/host/StreamUtil.h"
#include "platform/tqs/CoreFileUtils.h"
#include "source/components/zeb/IZEBExportPolicyData.h"
#include "source/components/zeb/ZEBAssert.h"
#include "source/components/zeb/ZEBConversions.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBResourceKinds.h"
#include "source/components/zeb/ZEBUtils.h"
#include "zeblib/PackageUtils.h"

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
  // The name becomes part of an entry path; nothing in it may lead elsewhere.
  if (extension.find_first_of(u"/\\") != std::u16string::npos || extension.find(u"..") != std::u16string::npos) {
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
  const HostError result = RunExport(Raw(elements), policy.get(), stream);
  if (result == kSuccess && out) {
    if (QPtr<IZEBExportPolicyData> data(policy.get(), IID_IZEBEXPORTPOLICYDATA); data) data->GetUIDs(*out);
  }
  return result;
}

// Each file is written to a temporary file first and moved into place, so a
// failure leaves the file that was there as it was.
HostError ZEBUtils::ExportResourcesToFiles(IQzUnknown* document, const std::vector<uint32_t>& typeIDs,
                                           const std::vector<FVFile>& files) {
  IDataBase* db = GetDataBase(document);
  if (!document || !db || typeIDs.empty() || files.empty() || typeIDs.size() != files.size()) return kFailure;
  for (size_t i = 0; i < typeIDs.size(); ++i) {
    QPtr<IZEBResourceType> kind(QueryResourceType(typeIDs[i]));
    if (!kind) return kFailure;
    UIDList resources(db);
    kind->CollectResources(db, resources);
    if (resources.IsEmpty()) continue;
    vendra::tqs::TqFile temp;
    if (!zeblib::CreateTempFile(temp)) return kFailure;
    HostError result = kFailure;
    if (QPtr<IQzStream> stream(StreamUtil::CreateFileStreamWrite(FVFile(temp), 10, kAnyType, kAnyType)); stream) {
      result = ExportResourcesOfType(typeIDs[i], resources, stream.get(), 0, nullptr);
      stream->Close();
    }
    if (result == kSuccess && !vendra::tqs::CoreFileUtils::MoveFileW(temp, files[i].GetTqFile(), false)) {
      result = kFailure;
    }
    if (result != kSuccess) {
      static_cast<void>(temp.Delete());  // what is left of it is of no use
      return result;
    }
  }
  return kSuccess;
}

// ---- Job bags, which need the package utilities ----

HostError ZEBUtils::ExternalizeDocumentToStream(IQzUnknown*, const std::vector<uint32_t>&, IQzStream*, uint32_t) {
  return kFailure;
}

HostError ZEBUtils::ExternalizeDocumentToFile(IQzUnknown*, const std::vector<uint32_t>&, const FVFile&, uint32_t) {
  return kFailure;
}

HostError ZEBUtils::ExportResources(uint32_t, const UIDList&, IQzStream*) { return kFailure; }
