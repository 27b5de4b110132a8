/*
 * Answers provider queries from the object model's class table and keeps no list of its own. The
 * list is fetched again on each call, so an index is checked against the providers of that moment,
 * not against an earlier count.
 */
#include "platform/host/ServiceRegistry.h"

#include <algorithm>

#include "platform/host/DocumentParts.h"
#include "platform/host/HostParts.h"
#include "platform/host/ObjectModel.h"

namespace host {
namespace {

class ServiceRegistryImpl final : public CQzUnknown<IServiceRegistry> {
 public:
  explicit ServiceRegistryImpl(IQzUnknown* boss) : CQzUnknown<IServiceRegistry>(boss) {}

  int32_t GetServiceProviderCount(ServiceID service) override {
    return static_cast<int32_t>(ServiceProviderClasses(service).size());
  }
  IQzUnknown* QueryNthServiceProvider(ServiceID service, int32_t index) override {
    const std::vector<ClassID> providers = ServiceProviderClasses(service);
    if (index < 0 || static_cast<size_t>(index) >= providers.size()) return nullptr;
    // The caller gets the object's IID_IHOSTBOSS interface and must ask it for the one it needs,
    // as RunScriptMethod does.
    return CreateObject(providers[static_cast<size_t>(index)], IID_IHOSTBOSS);
  }
  IQzUnknown* QueryServiceProviderByClassID(ServiceID service, ClassID cls) override {
    const std::vector<ClassID> providers = ServiceProviderClasses(service);
    // A class that exists but does not offer the service is refused, not created.
    if (std::find(providers.begin(), providers.end(), cls) == providers.end()) return nullptr;
    return CreateObject(cls, IID_IHOSTBOSS);
  }
};

}  // namespace

void RegisterServiceRegistryParts() { RegisterHostImplementation<ServiceRegistryImpl>(kServiceRegistryImpl); }

}  // namespace host
