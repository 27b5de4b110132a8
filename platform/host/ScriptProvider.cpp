/*
 * Makes each provider object in turn and offers it the method, so no provider is built once an
 * answer has come.
 */
#include "platform/host/ScriptProvider.h"

#include "platform/host/ObjectModel.h"
#include "platform/host/ServiceRegistry.h"
#include "platform/host/Session.h"

namespace host {

HostError RunScriptMethod(ScriptID method, IScriptRequestData* request, IScript* target) {
  QPtr<IServiceRegistry> registry(GetExecutionContextSession(), IID_ISERVICEREGISTRY);
  if (!registry) return kScriptErrorNotHandled;
  const int32_t count = registry->GetServiceProviderCount(kScriptProviderService);
  for (int32_t i = 0; i < count; ++i) {
    QPtr<IQzUnknown> object(registry->QueryNthServiceProvider(kScriptProviderService, i));
    QPtr<IScriptProvider> provider(object.get(), IID_ISCRIPTPROVIDER);
    // A provider object without the script interface is skipped and does not end the walk.
    if (!provider) continue;
    const HostError answer = provider->HandleMethod(method, request, target);
    // An error counts as an answer too and keeps the method from later providers.
    if (answer != kScriptErrorNotHandled) return answer;
  }
  return kScriptErrorNotHandled;
}

}  // namespace host
