#include "platform/host/SharedLibraries.h"

#include <expat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace host {
namespace {

struct ExpatState {
  bool bound = false;
};

ExpatState& Expat() {
  static ExpatState state;
  return state;
}

XML_Parser Native(Kro8Expat_Parser parser) { return reinterpret_cast<XML_Parser>(parser); }

Kro8Expat_Parser ParserCreate(const char* encoding) {
  return reinterpret_cast<Kro8Expat_Parser>(XML_ParserCreate(encoding));
}
void SetUserData(Kro8Expat_Parser p, void* data) { XML_SetUserData(Native(p), data); }
void SetElementHandler(Kro8Expat_Parser p, Kro8Expat_StartElementHandler start,
                       Kro8Expat_EndElementHandler end) {
  XML_SetElementHandler(Native(p), start, end);
}
void SetProcessingInstructionHandler(Kro8Expat_Parser p, Kro8Expat_ProcessingInstructionHandler h) {
  XML_SetProcessingInstructionHandler(Native(p), h);
}
void SetCommentHandler(Kro8Expat_Parser p, Kro8Expat_CommentHandler h) {
  XML_SetCommentHandler(Native(p), h);
}
void SetCharacterDataHandler(Kro8Expat_Parser p, Kro8Expat_CharacterDataHandler h) {
  XML_SetCharacterDataHandler(Native(p), h);
}
int Parse(Kro8Expat_Parser p, const char* bytes, int length, int isFinal) {
  return XML_Parse(Native(p), bytes, length, isFinal) == XML_STATUS_OK ? 1 : 0;
}
int GetErrorCode(Kro8Expat_Parser p) { return static_cast<int>(XML_GetErrorCode(Native(p))); }
unsigned long GetCurrentLineNumber(Kro8Expat_Parser p) { return XML_GetCurrentLineNumber(Native(p)); }
unsigned long GetCurrentColumnNumber(Kro8Expat_Parser p) {
  return XML_GetCurrentColumnNumber(Native(p));
}
void ParserFree(Kro8Expat_Parser p) { XML_ParserFree(Native(p)); }

constexpr Kro8ExpatProcs kProcs = {
    &ParserCreate, &SetUserData, &SetElementHandler, &SetProcessingInstructionHandler,
    &SetCommentHandler, &SetCharacterDataHandler, &Parse, &GetErrorCode,
    &GetCurrentLineNumber, &GetCurrentColumnNumber, &ParserFree,
};

// The shared parser's exports.
int32_t BindExport(SharedLibAddressProc, uint32_t version, void** handle) {
  SharedLibraryControls& controls = GetSharedLibraryControls();
  ++controls.bindCalls;
  controls.lastBindVersion = version;
  if (controls.sharedExpatMissing) return 0;
  Expat().bound = true;
  if (handle) *handle = const_cast<Kro8ExpatProcs*>(&kProcs);
  return 1;
}

void UnbindExport() {
  ++GetSharedLibraryControls().unbindCalls;
  Expat().bound = false;
}

const Kro8ExpatProcs* ProcsExport() { return Expat().bound ? &kProcs : nullptr; }

SharedLibProc HostAddressProc(const char* library, int32_t ordinal) {
  if (!library || std::strcmp(library, Kro8SharedExpat::kLibraryName) != 0) return nullptr;
  switch (ordinal) {
    case Kro8SharedExpat::kBindOrdinal: return reinterpret_cast<SharedLibProc>(&BindExport);
    case Kro8SharedExpat::kUnbindOrdinal: return reinterpret_cast<SharedLibProc>(&UnbindExport);
    case Kro8SharedExpat::kProcsOrdinal: return reinterpret_cast<SharedLibProc>(&ProcsExport);
    default: return nullptr;
  }
}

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
  dwl::Terminate();
  Expat().bound = false;
  GetSharedLibraryControls() = SharedLibraryControls{};
}

bool SharedExpatBound() { return Expat().bound; }

}  // namespace host

HxUser* HxUser::Instance() {
  static HxUser user;
  return &user;
}

SharedLibAddressProc HxUser::GetSharedLibAddressProc() {
  return host::GetSharedLibraryControls().nullAddressProc ? nullptr : &host::HostAddressProc;
}

namespace dwl {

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
  std::vector<void (*)()> procs = std::move(binding.terminationProcs);
  for (auto proc = procs.rbegin(); proc != procs.rend(); ++proc) (*proc)();
  binding.lookupError.reset();
  binding.bindError.reset();
  binding.addressProc = nullptr;
}

SharedLibProc GetExport(const char* library, int32_t ordinal) {
  host::Binding& binding = host::TheBinding();
  if (!binding.addressProc) return nullptr;
  SharedLibProc proc = binding.addressProc(library, ordinal);
  if (!proc) binding.lookupError = std::make_unique<std::string>(library ? library : "");
  return proc;
}

void AddTerminationProc(void (*proc)()) {
  if (proc) host::TheBinding().terminationProcs.push_back(proc);
}

}  // namespace dwl

namespace Kro8SharedExpat {

int32_t Bind(SharedLibAddressProc addressProc, uint32_t version, void** handle) {
  auto bind = reinterpret_cast<BindProc>(dwl::GetExport(kLibraryName, kBindOrdinal));
  return bind ? bind(addressProc, version, handle) : 0;
}

void Unbind() {
  auto unbind = reinterpret_cast<UnbindProc>(dwl::GetExport(kLibraryName, kUnbindOrdinal));
  if (unbind) unbind();
}

const Kro8ExpatProcs* Procs() {
  auto procs = reinterpret_cast<ProcsProc>(dwl::GetExport(kLibraryName, kProcsOrdinal));
  return procs ? procs() : nullptr;
}

}  // namespace Kro8SharedExpat
