/*
 * Owns the one running session: its database, its root object and its utilities object, all kept
 * in a single static state. StartSession registers the parts, then makes the database and the
 * objects; EndSession takes them down in the opposite direction. RestartSession swaps the database
 * contents and the root while the utilities object lives on.
 */
#include "platform/host/Session.h"

#include <memory>

#include "platform/host/HostParts.h"
#include "platform/host/ObjectModel.h"

namespace host {
namespace {

// A non-null db is what marks a session as running. Both object pointers own one reference, given
// back through ReleaseObject.
struct SessionState {
  std::unique_ptr<MemoryDataBase> db;
  IQzUnknown* root = nullptr;
  IQzUnknown* utils = nullptr;
};

SessionState& Current() {
  static SessionState state;
  return state;
}

void ReleaseObject(IQzUnknown*& obj) {
  // The pointer is cleared before Release runs, so code called while the object goes away finds
  // null through Current() and not a dying object.
  if (obj) std::exchange(obj, nullptr)->Release();
}

class SessionImpl final : public CQzUnknown<ISession> {
 public:
  explicit SessionImpl(IQzUnknown* boss) : CQzUnknown<ISession>(boss) {}
  IDataBase* GetSessionDataBase() override { return ::GetDataBase(fBoss); }
};

class ImplementationRegistryImpl final : public CQzUnknown<IImplementationRegistry> {
 public:
  explicit ImplementationRegistryImpl(IQzUnknown* boss) : CQzUnknown<IImplementationRegistry>(boss) {}
  bool16 RegisterImplementation(PluginID plugin, ImplementationID id, CreateImplementationProc create,
                                DestroyImplementationProc destroy, SizeImplementationProc size,
                                ReadWriteImplementationProc readWrite,
                                ReservedImplementationProc reserved1,
                                ReservedImplementationProc reserved2) override {
    return AddImplementation({plugin, id, create, destroy, size, readWrite, reserved1, reserved2})
               ? kTrue
               : kFalse;
  }
};

bool InstantiateRoot() {
  SessionState& state = Current();
  // UID 1 is the session object because StartSession creates it first in a fresh database.
  state.root = state.db->Instantiate(1, IID_ISESSION);
  return state.root != nullptr;
}

}  // namespace

void RegisterSessionParts() {
  RegisterHostImplementation<SessionImpl>(kSessionImpl);
  RegisterHostImplementation<ImplementationRegistryImpl>(kImplementationRegistryImpl);
  DeclareClass({kSessionBoss, /*persistent=*/true,
                {{IID_ISESSION, kSessionImpl},
                 {IID_IIMPLEMENTATIONREGISTRY, kImplementationRegistryImpl}}});
  DeclareClass({kUtilsBoss, /*persistent=*/false, {}});
}

// Parts are registered before any object is made, since objects are built from the declared
// classes. If either object cannot be made, EndSession undoes the partial start; it copes with
// null pointers.
bool StartSession() {
  SessionState& state = Current();
  if (state.db) return false;
  ResetObjectModel();
  RegisterSessionParts();
  RegisterStreamParts();
  RegisterURIUtilsParts();
  RegisterDocumentParts();
  RegisterFileDataParts();
  RegisterScriptParts();
  state.db = std::make_unique<MemoryDataBase>();
  state.db->NewUID(kSessionBoss);
  state.utils = CreateObject(kUtilsBoss, IID_IHOSTBOSS);
  if (!InstantiateRoot() || !state.utils) {
    EndSession();
    return false;
  }
  return true;
}

// The order matters: objects go before the database they may live in, and the class table is
// cleared last, when nothing built from it is held here any more.
void EndSession() {
  SessionState& state = Current();
  ReleaseObject(state.utils);
  ReleaseObject(state.root);
  state.db.reset();
  ResetObjectModel();
}

bool SessionRunning() { return Current().db != nullptr; }

MemoryDataBase* SessionDataBase() { return Current().db.get(); }

std::string SaveSession() { return SessionRunning() ? Current().db->Save() : std::string(); }

bool RestartSession(const std::string& bytes) {
  SessionState& state = Current();
  if (!state.db) return false;
  // The bytes are tried on a scratch database first, so refused input never touches the live one.
  MemoryDataBase probe;
  // Without its session object the database would leave the session rootless.
  if (!probe.Restart(bytes) || probe.GetClass(1) != kSessionBoss) return false;
  // The old root is released before its database is rebuilt. Session pointers borrowed earlier
  // must not be used after this; callers have to fetch the session again.
  ReleaseObject(state.root);
  state.db->Restart(bytes);
  return InstantiateRoot();
}

}  // namespace host

ISession* GetExecutionContextSession() {
  // The cast holds because InstantiateRoot asked for the object by IID_ISESSION.
  return static_cast<ISession*>(host::Current().root);
}

IQzUnknown* UtilsBoss::QueryUtils(InterfaceID iid) {
  IQzUnknown* utils = host::Current().utils;
  return utils ? utils->QueryInterface(iid) : nullptr;
}
