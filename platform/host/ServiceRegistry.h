// The service registry (IID_ISERVICEREGISTRY, on the session).
//
// A service provider is a class declared with the service among its
// services (host::ClassDeclaration::services); the registry lists the
// providers of a service in the order their classes were first declared.
// Every query makes a new provider object and hands over its reference, so
// the registry keeps no module's objects alive.
#ifndef PLATFORM_HOST_SERVICEREGISTRY_H_
#define PLATFORM_HOST_SERVICEREGISTRY_H_

#include <cstdint>

#include "platform/host/HostIDs.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IServiceRegistry : public IQzUnknown {
 public:
  virtual int32_t GetServiceProviderCount(ServiceID service) = 0;
  // A new provider object with one reference; null past the last one.
  virtual IQzUnknown* QueryNthServiceProvider(ServiceID service, int32_t index) = 0;
  // The provider of the service whose class is `cls`, or null.
  virtual IQzUnknown* QueryServiceProviderByClassID(ServiceID service, ClassID cls) = 0;

 protected:
  ~IServiceRegistry() = default;
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_SERVICEREGISTRY_H_
