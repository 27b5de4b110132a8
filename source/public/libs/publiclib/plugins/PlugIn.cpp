/*
 * Supplies the plug-in defaults that depend on the module's shared state: the global resource file
 * record and the list of implementation registrations. A null session is reported through
 * ASSERT_FUNC without ending the call.
 */
#include "source/public/libs/publiclib/plugins/PlugIn.h"

#include "platform/host/Assert.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ImplementationRegistry.h"
#include "source/public/libs/publiclib/files/WResourceAccess.h"
#include "source/public/libs/publiclib/plugins/ImplementationRegistration.h"

namespace {

constexpr char kSource[] = "source/public/libs/publiclib/plugins/PlugIn";
constexpr int kLoadLine = 64;
constexpr int kLoadFactoriesLine = 77;
constexpr int kNoRegistryLine = 81;

}  // namespace

bool PlugIn::Load(ISession* theSession) {
  if (!theSession) ASSERT_FUNC("PlugIn::Load - theSession != nil", kSource, kLoadLine);
  return true;
}

FVFile PlugIn::GetResourceFile() {
  // The access counts as a use only during this call; the file is returned by value, so the
  // caller's copy does not keep the count raised.
  WResourceAccess access(WBaseResourceAccess::GetGlobalResourceFileInfo());
  return access.GetResourceFile();
}

void PlugIn::LoadFactories(PluginID id, ISession* theSession) {
  if (!theSession) {
    ASSERT_FUNC("PlugIn::LoadFactories - theSession != nil", kSource, kLoadFactoriesLine);
  }
  // The registry is sought on the execution context's session; theSession is only checked for
  // null.
  ISession* session = GetExecutionContextSession();
  host::QPtr<IImplementationRegistry> registry(session, IID_IIMPLEMENTATIONREGISTRY);
  if (!registry) {
    ASSERT_FUNC("PlugIn::LoadFactories - registry != nil", kSource, kNoRegistryLine);
    return;
  }
  for (ImplementationRegistration* r = GetImplementationRegistrations(); r; r = r->fNext) {
    registry->RegisterImplementation(id, r->fImplementationID, r->fCreate, r->fDestroy, r->fSize,
                                     r->fReadWrite, r->fReserved1, r->fReserved2);
  }
}
