// The FVX service's import side: the snippets prepared for import, and the
// run of imports between ImportBegin and ImportEnd. Internal to the host.
//
// A run remembers which element each incoming Self was placed as, so a
// snippet refers to what an earlier snippet of the run brought (a
// character style's fill to a swatch of the swatch snippet). A reference
// resolves, in this order, through that memory, the session's ID registry
// and the Self texts of the target document; one that does not resolve is
// left out of the element, and, unless the policy says otherwise, set on it
// once its target arrives later in the run. What is still open at the end
// of the run is dropped.
//
// A snippet is checked whole before anything is placed, so one with a
// value that does not read imports nothing at all.
#ifndef PLATFORM_HOST_FVXIMPORTSESSION_H_
#define PLATFORM_HOST_FVXIMPORTSESSION_H_

#include <map>
#include <optional>
#include <vector>

#include "platform/host/DOMElement.h"
#include "platform/host/FVXService.h"
#include "platform/host/ScriptData.h"
#include "platform/host/Stream.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

namespace host {

class FVXImportSession {
 public:
  FVXImportSession() = default;
  FVXImportSession(const FVXImportSession&) = delete;
  FVXImportSession& operator=(const FVXImportSession&) = delete;

  // Holds the stream and its context until the stream is imported, prepared
  // again, or the run ends.
  void NotePrepared(IQzStream* stream, IFVXImportContext* context);
  // A run outside ImportBegin and ImportEnd is one import long.
  void Begin();
  void End();
  bool InRun() const { return depth_ > 0; }

  // kFVXImportNotAvailableError for a stream that was not prepared,
  // kFVXNotASnippetError for a snippet type the policy refuses, and
  // kFVXBadValueError for a snippet with a value that does not read.
  HostError Import(IDOMElement* root, IQzUnknown* policy, IQzStream* stream);

 private:
  struct Prepared {
    QPtr<IQzUnknown> stream;
    QPtr<IFVXImportContext> context;
  };
  struct Unresolved {
    QPtr<IDOMElement> element;
    ScriptID attribute = 0;
    ScriptData value;
  };
  friend class SnippetWalk;

  // The UID in `db` that an incoming Self stands for; 0 when none does.
  UID Target(const WideString& self, IDataBase* db);
  // The value with every reference resolved; nothing when one does not resolve.
  std::optional<ScriptData> Resolve(const ScriptData& value, IDataBase* db);
  // The attributes that resolve; the others go to `unresolved` when given.
  DOMAttributeList ResolveAll(const DOMAttributeList& attributes, IDataBase* db, DOMAttributeList* unresolved);
  // Sets what can be set now; the rest stays open.
  void ResolveOpenReferences();
  void Forget();

  int depth_ = 0;
  std::vector<Prepared> prepared_;
  std::map<WideString, QPtr<IDOMElement>> placed_;
  std::vector<Unresolved> open_;
};

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_FVXIMPORTSESSION_H_
