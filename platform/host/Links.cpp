#include "platform/host/Links.h"

#include <algorithm>
#include <string>

#include "platform/host/Commands.h"
#include "platform/host/DocumentParts.h"
#include "platform/host/HostIDs.h"
#include "platform/host/HostParts.h"
#include "platform/host/LinkObject.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/StreamUtil.h"
#include "platform/host/URIUtils.h"

namespace host {
namespace {

constexpr uint32_t kMaxCount = 1u << 20;

void XferUIDs(IQzStream* stream, std::vector<UID>& uids, bool owned) {
  uint32_t count = static_cast<uint32_t>(uids.size());
  stream->XferUInt32(count);
  if (stream->IsReading()) uids.assign(std::min(count, kMaxCount), kInvalidUID);
  for (UID& uid : uids) owned ? stream->XferObject(uid) : stream->XferReference(uid);
}

std::string ReadFile(const FVFile& file) {
  QPtr<IQzStream> stream(StreamUtil::CreateFileStreamRead(file));
  std::string bytes;
  if (!stream) return bytes;
  char buffer[4096];
  while (true) {
    const int32_t n = stream->XferByte(reinterpret_cast<uint8_t*>(buffer), sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

class LinkResourceImpl final : public CQzUnknown<ILinkResource> {
 public:
  explicit LinkResourceImpl(IQzUnknown* boss) : CQzUnknown<ILinkResource>(boss) {}

  URI GetURI() override { return uri_; }
  int32_t GetStatus() override { return status_; }
  IQzStream* QueryStream(bool16 forWrite) override {
    const FVFile file = GetFile();
    if (file.IsEmpty() || mode_ == kNoStreams) return nullptr;
    if (mode_ == kStreamsWithoutFileData) {
      return forWrite ? CreateMemoryStreamWrite() : CreateMemoryStreamRead(ReadFile(file));
    }
    return forWrite ? StreamUtil::CreateFileStreamWrite(file) : StreamUtil::CreateFileStreamRead(file);
  }
  FVFile GetFile() override { return URITextToFile(uri_.GetURI()).value_or(FVFile()); }

  void SetURI(const URI& uri) override {
    PreDirty();
    uri_ = uri;
  }
  void SetStatus(int32_t status) override {
    PreDirty();
    status_ = status;
  }
  void SetStreamMode(StreamMode mode) override {
    PreDirty();
    mode_ = mode;
  }

  void ReadWrite(IQzStream* stream, ImplementationID) {
    uri_.ReadWrite(stream);
    stream->XferInt32(status_);
    int32_t mode = mode_;
    stream->XferInt32(mode);
    mode_ = mode == kStreamsWithoutFileData || mode == kNoStreams ? static_cast<StreamMode>(mode) : kFileStreams;
  }

 private:
  URI uri_;
  int32_t status_ = 0;
  StreamMode mode_ = kFileStreams;
};

class LinkImpl final : public CQzUnknown<ILink> {
 public:
  explicit LinkImpl(IQzUnknown* boss) : CQzUnknown<ILink>(boss) {}

  int32_t GetStatus() override { return status_; }
  LinkType GetLinkType() override { return type_; }
  UID GetResource() override { return resource_; }
  UID GetObject() override { return object_; }
  void Set(LinkType type, UID resource, UID object) override {
    PreDirty();
    type_ = type;
    resource_ = resource;
    object_ = object;
  }
  void SetStatus(int32_t status) override {
    PreDirty();
    status_ = status;
  }

  void ReadWrite(IQzStream* stream, ImplementationID) {
    int32_t type = type_;
    stream->XferInt32(type);
    type_ = type == kExport ? kExport : kImport;
    stream->XferReference(resource_);
    stream->XferReference(object_);
    stream->XferInt32(status_);
  }

 private:
  LinkType type_ = kImport;
  UID resource_ = kInvalidUID;
  UID object_ = kInvalidUID;
  int32_t status_ = 0;
};

class LinkManagerImpl final : public CQzUnknown<ILinkManager> {
 public:
  explicit LinkManagerImpl(IQzUnknown* boss) : CQzUnknown<ILinkManager>(boss) {}

  UID ResourceForURI(const URI& uri, uint32_t, int32_t) override {
    IDataBase* db = ::GetDataBase(fBoss);
    for (UID resource : resources_) {
      QPtr<ILinkResource> held(db ? static_cast<ILinkResource*>(db->Instantiate(resource, IID_ILINKRESOURCE)) : nullptr);
      if (held && held->GetURI() == uri) return resource;
    }
    return kInvalidUID;
  }
  std::vector<UID> RunQuery(const LinkQuery& query, uint32_t) override {
    std::vector<UID> found;
    IDataBase* db = ::GetDataBase(fBoss);
    for (UID link : links_) {
      QPtr<ILink> held(db ? static_cast<ILink*>(db->Instantiate(link, IID_ILINK)) : nullptr);
      if (held && query.Matches(held->GetResource(), held->GetObject(), held->GetLinkType())) found.push_back(link);
    }
    return found;
  }
  std::vector<UID> LinksByResource(UID resource, int32_t) override {
    LinkQuery query;
    query.SetResource(resource);
    return RunQuery(query, 0);
  }
  std::vector<UID> LinksByObject(UID object) override {
    LinkQuery query;
    query.SetObject(object);
    return RunQuery(query, 0);
  }

  UID AddResource(const URI& uri) override {
    if (const UID known = ResourceForURI(uri, 0, 0); known != kInvalidUID) return known;
    IDataBase* db = ::GetDataBase(fBoss);
    const UID resource = db ? db->NewUID(kLinkResourceBoss) : kInvalidUID;
    QPtr<ILinkResource> held(resource ? static_cast<ILinkResource*>(db->Instantiate(resource, IID_ILINKRESOURCE)) : nullptr);
    if (!held) return kInvalidUID;
    held->SetURI(uri);
    PreDirty();
    resources_.push_back(resource);
    return resource;
  }
  UID AddLink(UID resource, UID object, ILink::LinkType type) override {
    IDataBase* db = ::GetDataBase(fBoss);
    if (!db || std::find(resources_.begin(), resources_.end(), resource) == resources_.end()) return kInvalidUID;
    const UID link = db->NewUID(kLinkBoss);
    QPtr<ILink> held(link ? static_cast<ILink*>(db->Instantiate(link, IID_ILINK)) : nullptr);
    if (!held) return kInvalidUID;
    held->Set(type, resource, object);
    PreDirty();
    links_.push_back(link);
    return link;
  }
  std::vector<UID> GetResources() override { return resources_; }
  std::vector<UID> GetLinks() override { return links_; }

  void ReadWrite(IQzStream* stream, ImplementationID) {
    XferUIDs(stream, resources_, /*owned=*/true);
    XferUIDs(stream, links_, /*owned=*/true);
  }

 private:
  std::vector<UID> resources_;
  std::vector<UID> links_;
};

// The link's resource and object, each with one reference; a member is
// null when it is missing.
struct HeldLink {
  QPtr<ILinkResource> resource;
  QPtr<ILinkObject> object;
};

HeldLink HoldLink(IDataBase* db, UID uid) {
  HeldLink held;
  QPtr<ILink> link(db ? static_cast<ILink*>(db->Instantiate(uid, IID_ILINK)) : nullptr);
  if (!link) return held;
  held.resource.reset(static_cast<ILinkResource*>(db->Instantiate(link->GetResource(), IID_ILINKRESOURCE)));
  held.object.reset(static_cast<ILinkObject*>(db->Instantiate(link->GetObject(), IID_ILINKOBJECT)));
  return held;
}

// Runs `step` on the link's object and resource as one undo step.
template <class Step>
HostError RunLinkStep(IDataBase* db, UID link, const char16_t* name, Step step) {
  HeldLink held = HoldLink(db, link);
  if (!held.resource || !held.object) return kFailure;
  CmdUtils::AutoUndoSequencePtr sequence(db);
  if (sequence) sequence->SetName(WideString(name));
  const HostError error = step(held.object.get(), held.resource.get());
  if (error != kSuccess) sequence.Abort();
  return error;
}

}  // namespace

void RegisterLinkParts() {
  RegisterHostImplementation<LinkResourceImpl>(kLinkResourceImpl);
  RegisterHostImplementation<LinkImpl>(kLinkImpl);
  RegisterHostImplementation<LinkManagerImpl>(kLinkManagerImpl);
  DeclareClass({kLinkResourceBoss, true, {{IID_ILINKRESOURCE, kLinkResourceImpl}}});
  DeclareClass({kLinkBoss, true, {{IID_ILINK, kLinkImpl}}});
}

LinkedFile LinkFile(IDataBase* db, const FVFile& file, ClassID objectClass, ILink::LinkType type) {
  QPtr<ILinkManager> manager(db ? static_cast<ILinkManager*>(db->Instantiate(kDocumentRootUID, IID_ILINKMANAGER)) : nullptr);
  auto* host = dynamic_cast<MemoryDataBase*>(db);
  const std::optional<std::string> uri = FileToURIText(file);
  if (!manager || !host || !uri) return {};
  // One level of changes, so that a failure takes back what was made.
  host->BeginChanges();
  LinkedFile linked;
  linked.resource = manager->AddResource(URI(*uri));
  linked.object = linked.resource ? db->NewUID(objectClass) : kInvalidUID;
  QPtr<ILinkObject> object(linked.object ? static_cast<ILinkObject*>(db->Instantiate(linked.object, IID_ILINKOBJECT))
                                         : nullptr);
  linked.link = object ? manager->AddLink(linked.resource, linked.object, type) : kInvalidUID;
  if (linked.link) object->AddLinkRef(linked.link);
  const bool made = linked.link != kInvalidUID;
  host->EndChanges(made, "Link File");
  return made ? linked : LinkedFile{};
}

HostError ImportLink(IDataBase* db, UID link) {
  return RunLinkStep(db, link, u"Update Link",
                     [](ILinkObject* object, ILinkResource* resource) { return object->Import(resource); });
}

HostError ExportLink(IDataBase* db, UID link) {
  return RunLinkStep(db, link, u"Export Link",
                     [](ILinkObject* object, ILinkResource* resource) { return object->Export(resource); });
}

}  // namespace host

void CLinkObject::MarkLinksModified() {
  PreDirty();
  fModified = kTrue;
}

void CLinkObject::ClearLinksModified() {
  PreDirty();
  fModified = kFalse;
}

void CLinkObject::AddLinkRef(UID link) {
  if (std::find(fLinks.begin(), fLinks.end(), link) != fLinks.end()) return;
  PreDirty();
  fLinks.push_back(link);
}

void CLinkObject::RemoveLinkRef(UID link) {
  if (std::find(fLinks.begin(), fLinks.end(), link) == fLinks.end()) return;
  PreDirty();
  std::erase(fLinks, link);
}

void CLinkObject::ReadWrite(IQzStream* stream, ImplementationID) {
  host::XferUIDs(stream, fLinks, /*owned=*/false);
  stream->XferBool(fModified);
}
