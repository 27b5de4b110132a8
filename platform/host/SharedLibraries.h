// The host's shared libraries as modules bind them.
//
// HxUser hands out the address procedure, which finds an export of a host
// shared library by library name and ordinal. The binding `dwl` keeps that
// procedure for a module and gives out exports through it; Kro8SharedExpat
// is the host's shared XML parser, reached through the binding: ordinal 1
// binds it, ordinal 2 ends the binding, and ordinal 3 answers its current
// procedure table, which forwards to the system's expat. Tests can make
// each step fail and count the calls (host::SharedLibraryControls), renew
// the table and count the calls made through each (host::RenewExpatTable).
#ifndef PLATFORM_HOST_SHAREDLIBRARIES_H_
#define PLATFORM_HOST_SHAREDLIBRARIES_H_

#include <cstdint>

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

using SharedLibProc = void (*)();
// An export of a host shared library, or null when there is none.
using SharedLibAddressProc = SharedLibProc (*)(const char* library, int32_t ordinal);

class HxUser {
 public:
  static HxUser* Instance();
  virtual ~HxUser() = default;
  // The address procedure; null when the host has none to give.
  virtual SharedLibAddressProc GetSharedLibAddressProc();
};

namespace dwl {

// Keeps the address procedure; false for a null one or when the binding
// cannot be made.
bool Init(SharedLibAddressProc addressProc);
bool IsInitialized();
// Runs the termination procedures, newest first, releases the error
// records and forgets the address procedure.
void Terminate();
// An export through the kept address procedure; null before Init.
SharedLibProc GetExport(const char* library, int32_t ordinal);
// Run at Terminate.
void AddTerminationProc(void (*proc)());

}  // namespace dwl

// The shared XML parser's procedure table. Handlers and texts are UTF-8.
struct Kro8Expat_ParserStruct;
using Kro8Expat_Parser = Kro8Expat_ParserStruct*;
using Kro8Expat_StartElementHandler = void (*)(void* userData, const char* name, const char** attributes);
using Kro8Expat_EndElementHandler = void (*)(void* userData, const char* name);
using Kro8Expat_CharacterDataHandler = void (*)(void* userData, const char* text, int length);
using Kro8Expat_ProcessingInstructionHandler = void (*)(void* userData, const char* target,
                                                        const char* data);
using Kro8Expat_CommentHandler = void (*)(void* userData, const char* text);

struct Kro8ExpatProcs {
  Kro8Expat_Parser (*Kro8Expat_ParserCreate)(const char* encoding);
  void (*Kro8Expat_SetUserData)(Kro8Expat_Parser parser, void* userData);
  void (*Kro8Expat_SetElementHandler)(Kro8Expat_Parser parser, Kro8Expat_StartElementHandler start,
                                      Kro8Expat_EndElementHandler end);
  void (*Kro8Expat_SetProcessingInstructionHandler)(Kro8Expat_Parser parser,
                                                    Kro8Expat_ProcessingInstructionHandler handler);
  void (*Kro8Expat_SetCommentHandler)(Kro8Expat_Parser parser, Kro8Expat_CommentHandler handler);
  void (*Kro8Expat_SetCharacterDataHandler)(Kro8Expat_Parser parser,
                                            Kro8Expat_CharacterDataHandler handler);
  // 1 when the bytes parsed, 0 on an error.
  int (*Kro8Expat_Parse)(Kro8Expat_Parser parser, const char* bytes, int length, int isFinal);
  int (*Kro8Expat_GetErrorCode)(Kro8Expat_Parser parser);
  unsigned long (*Kro8Expat_GetCurrentLineNumber)(Kro8Expat_Parser parser);
  unsigned long (*Kro8Expat_GetCurrentColumnNumber)(Kro8Expat_Parser parser);
  void (*Kro8Expat_ParserFree)(Kro8Expat_Parser parser);
};

namespace Kro8SharedExpat {

constexpr char kLibraryName[] = "Kro8SharedExpat";
constexpr int32_t kBindOrdinal = 1;
constexpr int32_t kUnbindOrdinal = 2;
constexpr int32_t kProcsOrdinal = 3;

using BindProc = int32_t (*)(SharedLibAddressProc addressProc, uint32_t version, void** handle);
using UnbindProc = void (*)();
using ProcsProc = const Kro8ExpatProcs* (*)();

// Ordinal 1 through the binding: non-zero when the parser is bound.
int32_t Bind(SharedLibAddressProc addressProc, uint32_t version, void** handle);
// Ordinal 2 through the binding.
void Unbind();
// The table as it is now; null while the parser is not bound.
const Kro8ExpatProcs* Procs();

}  // namespace Kro8SharedExpat

namespace host {

struct SharedLibraryControls {
  bool nullAddressProc = false;
  bool dwlFails = false;
  bool sharedExpatMissing = false;
  int bindCalls = 0;
  int unbindCalls = 0;
  uint32_t lastBindVersion = 0;
};

SharedLibraryControls& GetSharedLibraryControls();

// Calls made through one table of the shared parser.
struct ExpatCallCounts {
  int parserCreate = 0;
  int setUserData = 0;
  int setElementHandler = 0;
  int setProcessingInstructionHandler = 0;
  int setCommentHandler = 0;
  int setCharacterDataHandler = 0;
  int parse = 0;
  int getErrorCode = 0;
  int getCurrentLineNumber = 0;
  int getCurrentColumnNumber = 0;
  int parserFree = 0;
};
// From now on the parser's table is a fresh copy with its counts at 0, as
// when the host renews the binding; tables handed out before keep working.
void RenewExpatTable();
// All 0 for a table the host never handed out.
ExpatCallCounts GetExpatCallCounts(const Kro8ExpatProcs* table);
// Back to a host where everything binds, with the counters at 0, the
// binding terminated and the parser unbound.
void ResetSharedLibraries();
bool SharedExpatBound();

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_SHAREDLIBRARIES_H_
