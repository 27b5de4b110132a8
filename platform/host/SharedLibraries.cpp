/*
 * Lends out the expat parser as a table of functions that count their calls before forwarding
 * them. A caller passes the address procedure from HxUser to dwl::Init; after that,
 * Kro8SharedExpat's functions find each export by ordinal through dwl::GetExport and
 * HostAddressProc. Bind has to succeed before Procs yields a table, and dwl::Terminate cuts the
 * path again. The settings in SharedLibraryControls make individual steps fail and record the bind
 * and unbind calls.
 */
#include "platform/host/SharedLibraries.h"

#include <expat.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace host {
namespace {

struct ExpatState {
  // A flag, not a count: a single unbind ends the binding however many binds came before it.
  bool bound = false;
};

ExpatState& Expat() {
  static ExpatState state;
  return state;
}

// Both handle types name the same pointer, so a parser made by ParserCreate converts back
// unchanged.
XML_Parser Native(Kro8Expat_Parser parser) { return reinterpret_cast<XML_Parser>(parser); }

// The values index the rows of gCounts, and kExpatCallCount must stay last because it gives the
// row length.
enum ExpatCall : size_t {
  kCreate, kUserData, kElement, kPI, kComment, kCharData, kParse, kError, kLine, kColumn, kFree,
  kExpatCallCount
};

// Tables are handed out from a few slots of counting forwarders; renewing
// moves on to the next slot, whose counters start again at 0, while
// parsers made through an older table may go on using it.
constexpr size_t kTableSlots = 2;
std::atomic<int> gCounts[kTableSlots][kExpatCallCount];
std::atomic<size_t> gCurrentSlot{0};

// Plain function pointers carry no state, so the slot is a template argument: each slot has its
// own set of functions, and a parser's calls are counted for the table they are made through.
template <size_t Slot>
struct CountingTable {
  static void Count(ExpatCall call) { ++gCounts[Slot][call]; }

  static Kro8Expat_Parser ParserCreate(const char* encoding) {
    Count(kCreate);
    return reinterpret_cast<Kro8Expat_Parser>(XML_ParserCreate(encoding));
  }
  static void SetUserData(Kro8Expat_Parser p, void* data) {
    Count(kUserData);
    XML_SetUserData(Native(p), data);
  }
  static void SetElementHandler(Kro8Expat_Parser p, Kro8Expat_StartElementHandler start,
                                Kro8Expat_EndElementHandler end) {
    Count(kElement);
    XML_SetElementHandler(Native(p), start, end);
  }
  static void SetProcessingInstructionHandler(Kro8Expat_Parser p,
                                              Kro8Expat_ProcessingInstructionHandler h) {
    Count(kPI);
    XML_SetProcessingInstructionHandler(Native(p), h);
  }
  static void SetCommentHandler(Kro8Expat_Parser p, Kro8Expat_CommentHandler h) {
    Count(kComment);
    XML_SetCommentHandler(Native(p), h);
  }
  static void SetCharacterDataHandler(Kro8Expat_Parser p, Kro8Expat_CharacterDataHandler h) {
    Count(kCharData);
    XML_SetCharacterDataHandler(Native(p), h);
  }
  static int Parse(Kro8Expat_Parser p, const char* bytes, int length, int isFinal) {
    Count(kParse);
    // Expat has a third status, suspended, besides OK and error; it is reported as 0, like an
    // error.
    return XML_Parse(Native(p), bytes, length, isFinal) == XML_STATUS_OK ? 1 : 0;
  }
  static int GetErrorCode(Kro8Expat_Parser p) {
    Count(kError);
    return static_cast<int>(XML_GetErrorCode(Native(p)));
  }
  static unsigned long GetCurrentLineNumber(Kro8Expat_Parser p) {
    Count(kLine);
    return XML_GetCurrentLineNumber(Native(p));
  }
  static unsigned long GetCurrentColumnNumber(Kro8Expat_Parser p) {
    Count(kColumn);
    return XML_GetCurrentColumnNumber(Native(p));
  }
  static void ParserFree(Kro8Expat_Parser p) {
    Count(kFree);
    XML_ParserFree(Native(p));
  }

  // Filled by position, so the order here must follow the fields of Kro8ExpatProcs.
  static constexpr Kro8ExpatProcs kProcs = {
      &ParserCreate, &SetUserData, &SetElementHandler, &SetProcessingInstructionHandler,
      &SetCommentHandler, &SetCharacterDataHandler, &Parse, &GetErrorCode,
      &GetCurrentLineNumber, &GetCurrentColumnNumber, &ParserFree,
  };
};

constexpr const Kro8ExpatProcs* kTables[kTableSlots] = {&CountingTable<0>::kProcs,
                                                        &CountingTable<1>::kProcs};

const Kro8ExpatProcs* CurrentTable() { return kTables[gCurrentSlot.load()]; }

void ClearCounts(size_t slot) {
  for (std::atomic<int>& count : gCounts[slot]) count = 0;
}

// The shared parser's exports.
int32_t BindExport(SharedLibAddressProc, uint32_t version, void** handle) {
  SharedLibraryControls& controls = GetSharedLibraryControls();
  // Counted before the failure check, so refused binds are included. On failure `handle` is left
  // as it was.
  ++controls.bindCalls;
  controls.lastBindVersion = version;
  if (controls.sharedExpatMissing) return 0;
  Expat().bound = true;
  // The cast only fits the void** parameter; the table is constant and must not be written through
  // the handle.
  if (handle) *handle = const_cast<Kro8ExpatProcs*>(CurrentTable());
  return 1;
}

void UnbindExport() {
  ++GetSharedLibraryControls().unbindCalls;
  // The tables are static, so a pointer obtained earlier stays valid; only ProcsExport stops
  // handing them out.
  Expat().bound = false;
}

const Kro8ExpatProcs* ProcsExport() { return Expat().bound ? CurrentTable() : nullptr; }

SharedLibProc HostAddressProc(const char* library, int32_t ordinal) {
  if (!library || std::strcmp(library, Kro8SharedExpat::kLibraryName) != 0) return nullptr;
  switch (ordinal) {
    // The exports have different signatures and travel as one generic function type; the caller
    // must cast back to the exact type before calling, as Bind, Unbind and Procs do.
    case Kro8SharedExpat::kBindOrdinal: return reinterpret_cast<SharedLibProc>(&BindExport);
    case Kro8SharedExpat::kUnbindOrdinal: return reinterpret_cast<SharedLibProc>(&UnbindExport);
    case Kro8SharedExpat::kProcsOrdinal: return reinterpret_cast<SharedLibProc>(&ProcsExport);
    default: return nullptr;
  }
}

// State of the dwl functions. A non-null addressProc means initialized.
struct Binding {
  SharedLibAddressProc addressProc = nullptr;
  std::vector<void (*)()> terminationProcs;
  // The last failed lookup and the last failed bind, for diagnosis.
  std::unique_ptr<std::string> lookupError;
  std::unique_ptr<std::string> bindError;
};

Binding& TheBinding() {
  static Binding binding;
  return binding;
}

}  // namespace

SharedLibraryControls& GetSharedLibraryControls() {
  static SharedLibraryControls controls;
  return controls;
}

void ResetSharedLibraries() {
  // Terminate comes first: its procedures may still unbind, which raises unbindCalls, and the
  // controls are reset only afterwards.
  dwl::Terminate();
  Expat().bound = false;
  gCurrentSlot = 0;
  for (size_t slot = 0; slot < kTableSlots; ++slot) ClearCounts(slot);
  GetSharedLibraryControls() = SharedLibraryControls{};
}

bool SharedExpatBound() { return Expat().bound; }

// With two slots the current one alternates 0, 1, 0, and the next row is cleared before it becomes
// current. A second renewal therefore returns to the first table and wipes its counts, even if old
// parsers still use it.
void RenewExpatTable() {
  const size_t next = (gCurrentSlot.load() + 1) % kTableSlots;
  ClearCounts(next);
  gCurrentSlot = next;
}

// The table's address picks the slot. Null or an unknown table matches none and gives default
// counts. The initializer goes by position, like the table.
ExpatCallCounts GetExpatCallCounts(const Kro8ExpatProcs* table) {
  ExpatCallCounts counts;
  for (size_t slot = 0; slot < kTableSlots; ++slot) {
    if (table != kTables[slot]) continue;
    const std::atomic<int>* c = gCounts[slot];
    counts = {c[kCreate], c[kUserData], c[kElement], c[kPI],     c[kComment], c[kCharData],
              c[kParse],  c[kError],    c[kLine],    c[kColumn], c[kFree]};
  }
  return counts;
}

}  // namespace host

HxUser* HxUser::Instance() {
  static HxUser user;
  return &user;
}

SharedLibAddressProc HxUser::GetSharedLibAddressProc() {
  return host::GetSharedLibraryControls().nullAddressProc ? nullptr : &host::HostAddressProc;
}

namespace dwl {

// A failed call leaves an address procedure from an earlier success in place, so IsInitialized can
// still be true after false is returned.
bool Init(SharedLibAddressProc addressProc) {
  host::Binding& binding = host::TheBinding();
  if (!addressProc || host::GetSharedLibraryControls().dwlFails) {
    binding.bindError = std::make_unique<std::string>("the shared-library binding cannot be made");
    return false;
  }
  binding.addressProc = addressProc;
  return true;
}

bool IsInitialized() { return host::TheBinding().addressProc != nullptr; }

void Terminate() {
  host::Binding& binding = host::TheBinding();
  // The list is moved out before it is run, so a procedure that adds another does not disturb the
  // loop; the new one waits for the next Terminate.
  std::vector<void (*)()> procs = std::move(binding.terminationProcs);
  // Last added runs first: A then B runs B, then A. The address procedure is still set here, so
  // they can look up exports, for example to unbind.
  for (auto proc = procs.rbegin(); proc != procs.rend(); ++proc) (*proc)();
  binding.lookupError.reset();
  binding.bindError.reset();
  binding.addressProc = nullptr;
}

SharedLibProc GetExport(const char* library, int32_t ordinal) {
  host::Binding& binding = host::TheBinding();
  if (!binding.addressProc) return nullptr;
  SharedLibProc proc = binding.addressProc(library, ordinal);
  // Keeps the library name only, replacing the previous one; a null name is kept as an empty
  // string.
  if (!proc) binding.lookupError = std::make_unique<std::string>(library ? library : "");
  return proc;
}

void AddTerminationProc(void (*proc)()) {
  // Null is ignored, but duplicates are not: a procedure added twice runs twice.
  if (proc) host::TheBinding().terminationProcs.push_back(proc);
}

}  // namespace dwl

namespace Kro8SharedExpat {

// The export is looked up on every call, so before Init or after Terminate the result is 0 and no
// stale pointer is called.
int32_t Bind(SharedLibAddressProc addressProc, uint32_t version, void** handle) {
  auto bind = reinterpret_cast<BindProc>(dwl::GetExport(kLibraryName, kBindOrdinal));
  return bind ? bind(addressProc, version, handle) : 0;
}

void Unbind() {
  auto unbind = reinterpret_cast<UnbindProc>(dwl::GetExport(kLibraryName, kUnbindOrdinal));
  if (unbind) unbind();
}

// Null both when the export cannot be found and when it is found but nothing is bound.
const Kro8ExpatProcs* Procs() {
  auto procs = reinterpret_cast<ProcsProc>(dwl::GetExport(kLibraryName, kProcsOrdinal));
  return procs ? procs() : nullptr;
}

}  // namespace Kro8SharedExpat
