// What the five resource kinds share: the type ID fixed at creation, the
// names the kinds table gives, the forwarding of import and export to
// IZEBUtils, the workspace test, and one destroy and size function for all.
//
// A kind's container is its workspace asked for the IID equal to its type
// ID; a database without a document has the workspace on its root object.
#ifndef SOURCE_COMPONENTS_ZEB_BASEZEBRESOURCETYPE_H_
#define SOURCE_COMPONENTS_ZEB_BASEZEBRESOURCETYPE_H_

#include <cstdint>

#include "platform/host/Unknown.h"
#include "platform/host/Workspace.h"
#include "source/components/zeb/IZEBResourceType.h"
#include "source/components/zeb/ZEBResourceKinds.h"
#include "source/public/libs/publiclib/plugins/ImplementationRegistration.h"

class BaseZEBResourceType : public CQzUnknown<IZEBResourceType> {
 public:
  BaseZEBResourceType(IQzUnknown* boss, uint32_t typeID);
  ~BaseZEBResourceType() override = default;

  void GetResourceTypeID(uint32_t& out) override { out = fTypeID; }
  HostError ImportResources(IQzStream* stream) override;
  HostError ExportResources(const UIDList& resources, IQzStream* stream) override;
  void GetFileTypeID(uint32_t& out) override { out = zeb::kResourceFileTypeID; }
  QzString GetSuffix() override;
  void GetFileName(bool withFolder, QzString& out) override;
  void GetElementName(QzString& out) override;
  // True for an object outside any database; otherwise IZEBUtils decides.
  bool16 IsWorkspaceResource(IQzUnknown* resource) override;
  bool16 CanRename(const UIDRef&) override { return kTrue; }

 protected:
  // The kind's container in the database's workspace, or null.
  IQzUnknown* QueryContainer(IDataBase* db) const;

  const uint32_t fTypeID;
};

namespace zeb {

// The workspace of a database with one reference, or null.
IWorkspace* QueryWorkspace(IDataBase* db);
// The UIDRef's object as iid, with one reference, or null.
IQzUnknown* QueryAt(const UIDRef& ref, InterfaceID iid);

// Shared by all kinds: every kind is a BaseZEBResourceType with nothing of its own.
void DestroyResourceType(host::Implementation* impl);
size_t ResourceTypeSize();

}  // namespace zeb

// Registers a kind under its implementation ID with its own create function
// and the shared destroy and size functions.
#define ZEB_REGISTER_RESOURCE_TYPE(Class, id)                                                 \
  static_assert(sizeof(Class) == sizeof(BaseZEBResourceType), #Class " adds no members");    \
  namespace {                                                                                 \
  host::Implementation* Create##Class(IQzUnknown* boss) { return new (std::nothrow) Class(boss); } \
  }                                                                                           \
  ImplementationRegistration& Class##Registration() {                                         \
    static constinit ImplementationRegistration record{};                                     \
    static ImplementationRegistration& registered =                                           \
        RegisterImplementation(record, id, &Create##Class, &::zeb::DestroyResourceType,       \
                               &::zeb::ResourceTypeSize, nullptr, nullptr, nullptr);          \
    return registered;                                                                        \
  }                                                                                           \
  [[maybe_unused]] static ImplementationRegistration& Class##Registered = Class##Registration()

#endif  // SOURCE_COMPONENTS_ZEB_BASEZEBRESOURCETYPE_H_
