/*
 * Keeps one record of DOM scripting calls for the whole program: preparations are counted and the
 * last one's arguments kept, and the session's interface counts the ends.
 */
#include "platform/host/FVXScripting.h"

#include "platform/host/HostIDs.h"
#include "platform/host/HostParts.h"
#include "platform/host/ObjectModel.h"

namespace host {
namespace {

class FVXScriptingSessionImpl final : public CQzUnknown<IFVXScriptingSession> {
 public:
  explicit FVXScriptingSessionImpl(IQzUnknown* boss) : CQzUnknown<IFVXScriptingSession>(boss) {}
  void EndDOMScripting() override { ++GetFVXScripting().ended; }
};

}  // namespace

FVXScriptingRecord& GetFVXScripting() {
  static FVXScriptingRecord record;
  return record;
}

void NotePrepareDOMScripting(IQzUnknown* document, uint32_t flags, InterfaceID structure) {
  FVXScriptingRecord& record = GetFVXScripting();
  ++record.prepared;
  // Only whether a document was given is kept, so the record holds no reference to it.
  record.preparedWithDocument = document != nullptr;
  record.flags = flags;
  record.structure = structure;
}

// Assigns into the one static record, so references from GetFVXScripting stay valid and see the
// defaults, options included.
void ResetFVXScripting() { GetFVXScripting() = FVXScriptingRecord(); }

void RegisterFVXScriptingParts() {
  RegisterHostImplementation<FVXScriptingSessionImpl>(kFVXScriptingSessionImpl);
  DeclareClass({kSessionBoss, true, {{IID_IFVXSCRIPTINGSESSION, kFVXScriptingSessionImpl}}});
}

}  // namespace host
