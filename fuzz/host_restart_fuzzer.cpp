// Restarts the host's session database from arbitrary bytes, instantiates
// whatever it lists so that persistent parts read their data, and saves it
// again. Damaged bytes must be refused or read short, never crash.
//
// What it asserts: what the session saved restarts, and the same walk over
// it saves the same bytes again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ImplementationRegistry.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/Session.h"
#include "tests/platform/host/RecordDouble.h"

namespace {

using hosttest::IID_IRECORD;
using hosttest::kRecordBoss;
using hosttest::kRecordImpl;
using hosttest::RecordImpl;

// Every object the database may list reads its data and writes it back.
std::string InstantiateAndSave() {
  host::MemoryDataBase* db = host::SessionDataBase();
  for (UID uid = 1; uid < 64; ++uid) {
    if (IQzUnknown* record = db->Instantiate(uid, IID_IRECORD)) record->Release();
  }
  return host::SaveSession();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::StartSession();
  {
    using Procs = host::ImplementationProcs<RecordImpl>;
    host::QPtr<IImplementationRegistry> registry(GetExecutionContextSession(),
                                                 IID_IIMPLEMENTATIONREGISTRY);
    registry->RegisterImplementation(1, kRecordImpl, &Procs::Create, &Procs::Destroy, &Procs::Size,
                                     Procs::ReadWriteProc(), nullptr, nullptr);
  }
  host::DeclareClass({kRecordBoss, true, {{IID_IRECORD, kRecordImpl}}});
  host::DeclareClass({kSessionBoss, true, {{IID_IRECORD, kRecordImpl}}});
  if (host::RestartSession(std::string(reinterpret_cast<const char*>(data), size))) {
    const std::string saved = InstantiateAndSave();
    fuzzsupport::Check(host::RestartSession(saved));
    fuzzsupport::Check(InstantiateAndSave() == saved);
  }
  host::EndSession();
  return 0;
}
