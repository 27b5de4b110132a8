/*
 * Looks up resource kinds, either by type ID in the fixed table or as live providers in the
 * session's service registry.
 */
#include "source/components/zeb/ZEBResourceKinds.h"

#include "platform/host/HostIDs.h"
#include "platform/host/ServiceRegistry.h"
#include "platform/host/Session.h"

namespace zeb {

const ResourceKind* FindResourceKind(uint32_t typeID) {
  for (const ResourceKind& kind : kResourceKinds) {
    if (kind.typeID == typeID) return &kind;
  }
  return nullptr;
}

std::vector<host::QPtr<IZEBResourceType>> ListResourceTypes() {
  std::vector<host::QPtr<IZEBResourceType>> kinds;
  host::QPtr<IServiceRegistry> registry(GetExecutionContextSession(), IID_ISERVICEREGISTRY);
  if (!registry) return kinds;
  const int32_t count = registry->GetServiceProviderCount(kZEBResourceTypeService);
  for (int32_t i = 0; i < count; ++i) {
    host::QPtr<IQzUnknown> provider(registry->QueryNthServiceProvider(kZEBResourceTypeService, i));
    host::QPtr<IZEBResourceType> kind(provider.get(), IID_IZEBRESOURCETYPE);
    // A provider without the interface is skipped, so positions in the result can differ from
    // registry indexes.
    if (kind) kinds.push_back(std::move(kind));
  }
  return kinds;
}

// Null gives 0, an ID that no row of the table has, so FindResourceKind then answers null.
uint32_t ResourceTypeIDOf(IZEBResourceType* kind) {
  uint32_t id = 0;
  if (kind) kind->GetResourceTypeID(id);
  return id;
}

}  // namespace zeb
