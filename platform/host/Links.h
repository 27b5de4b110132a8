// A document's links to outside resources: link resources, links, the link
// manager and its queries.
//
// A link resource (IID_ILINKRESOURCE) stands for one outside resource, named
// by a URI; for a file URI it opens streams on the file. A link
// (IID_ILINK) joins a link resource to a link object of the document, the
// document-side end that imports from the resource or exports into it
// (LinkObject.h). The link manager (IID_ILINKMANAGER, on the document's
// root object) knows the document's link resources and links and answers
// queries over them. All three are persistent objects of the document's
// database; the link object's class is the module's that makes the link.
#ifndef PLATFORM_HOST_LINKS_H_
#define PLATFORM_HOST_LINKS_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/DataBase.h"
#include "platform/host/Files.h"
#include "platform/host/Stream.h"
#include "platform/host/URI.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class ILinkResource : public IQzUnknown {
 public:
  // How the resource answers stream queries; the last two are faults that
  // tests ask for.
  enum StreamMode : int32_t {
    // File streams, which carry IFileStreamData; a write stream empties
    // the file as it opens.
    kFileStreams = 0,
    // Memory streams without file data: a read stream over the file's
    // bytes, a write stream whose bytes go nowhere.
    kStreamsWithoutFileData = 1,
    kNoStreams = 2,
  };

  virtual URI GetURI() = 0;
  // 0 when the resource can be reached; the host sets it.
  virtual int32_t GetStatus() = 0;
  // A new open stream with one reference, or null (no file, a file that
  // cannot be opened, or a resource without streams).
  virtual IQzStream* QueryStream(bool16 forWrite) = 0;
  // The file of a file URI; empty for any other.
  virtual FVFile GetFile() = 0;

  // The host's side.
  virtual void SetURI(const URI& uri) = 0;
  virtual void SetStatus(int32_t status) = 0;
  virtual void SetStreamMode(StreamMode mode) = 0;

 protected:
  ~ILinkResource() = default;
};

class ILink : public IQzUnknown {
 public:
  enum LinkType : int32_t { kImport = 0, kExport = 1 };

  // 0 when the link is up to date; the host sets it.
  virtual int32_t GetStatus() = 0;
  virtual LinkType GetLinkType() = 0;
  virtual UID GetResource() = 0;
  // The link object.
  virtual UID GetObject() = 0;

  // The host's side.
  virtual void Set(LinkType type, UID resource, UID object) = 0;
  virtual void SetStatus(int32_t status) = 0;

 protected:
  ~ILink() = default;
};

// What a query asks for; each part left unset matches every link.
class LinkQuery {
 public:
  void SetResource(UID resource) { resource_ = resource; }
  void SetObject(UID object) { object_ = object; }
  void SetLinkType(ILink::LinkType type) { type_ = type; }

  bool Matches(UID resource, UID object, ILink::LinkType type) const {
    return (!resource_ || *resource_ == resource) && (!object_ || *object_ == object) && (!type_ || *type_ == type);
  }

 private:
  std::optional<UID> resource_;
  std::optional<UID> object_;
  std::optional<ILink::LinkType> type_;
};

class ILinkManager : public IQzUnknown {
 public:
  // The link resource whose URI is `uri`, or 0. `flags` and `mode` are the
  // host's lookup options; the lookup never makes a resource.
  virtual UID ResourceForURI(const URI& uri, uint32_t flags, int32_t mode) = 0;
  // The links the query matches, in the order they were made; `flags` is
  // the host's and changes nothing here.
  virtual std::vector<UID> RunQuery(const LinkQuery& query, uint32_t flags) = 0;
  // The links of one resource, of every type; `which` is the host's.
  virtual std::vector<UID> LinksByResource(UID resource, int32_t which) = 0;
  virtual std::vector<UID> LinksByObject(UID object) = 0;

  // The host's side. The link resource of the URI, made when there is
  // none; 0 on failure.
  virtual UID AddResource(const URI& uri) = 0;
  // A new link of a known resource and an object; 0 on failure.
  virtual UID AddLink(UID resource, UID object, ILink::LinkType type) = 0;
  virtual std::vector<UID> GetResources() = 0;
  virtual std::vector<UID> GetLinks() = 0;

 protected:
  ~ILinkManager() = default;
};

namespace host {

struct LinkedFile {
  UID resource = kInvalidUID;
  UID object = kInvalidUID;
  UID link = kInvalidUID;
};

// Links the file to a new link object of `objectClass` in the document's
// database, as placing a linked file does: the file's link resource (made
// when the document has none for it), the object and a link of the type,
// as one undo step ("Link File"). Every UID 0 on failure, which leaves
// nothing behind; the database must be the host's.
LinkedFile LinkFile(IDataBase* db, const FVFile& file, ClassID objectClass, ILink::LinkType type = ILink::kImport);

// What the host does to update a link from its resource, or to write the
// resource from the link: the link object's Import or Export with the
// link's resource, as one undo step of the database ("Update Link",
// "Export Link") that an error rolls back. The link object's error code, or
// kFailure when the link, its resource or its object is missing.
HostError ImportLink(IDataBase* db, UID link);
HostError ExportLink(IDataBase* db, UID link);

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_LINKS_H_
