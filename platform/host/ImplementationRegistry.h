// The implementation registry (IID_IIMPLEMENTATIONREGISTRY, on the session)
// and the functions a module registers for each implementation.
//
// Each implementation is known by its identifier: a second record for one
// identifier is refused and reported, whoever sends it. Records keep the
// order in which they arrived, and a module's records are dropped when the
// module is unloaded, before its code goes away.
#ifndef PLATFORM_HOST_IMPLEMENTATIONREGISTRY_H_
#define PLATFORM_HOST_IMPLEMENTATIONREGISTRY_H_

#include <concepts>
#include <new>
#include <optional>
#include <vector>

#include "platform/host/Assert.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IQzStream;

// Allocates and constructs the implementation for a boss; null on failure.
using CreateImplementationProc = host::Implementation* (*)(IQzUnknown* boss);
// Deletes an implementation; ignores null.
using DestroyImplementationProc = void (*)(host::Implementation* impl);
using SizeImplementationProc = size_t (*)();
// Reads or writes the implementation's persistent data, by the stream's direction.
using ReadWriteImplementationProc = void (*)(host::Implementation* impl, IQzStream* stream,
                                             ImplementationID id);
// Reserved; always null.
using ReservedImplementationProc = void (*)();

class IImplementationRegistry : public IQzUnknown {
 public:
  // kFalse, with a report, when the identifier is known already or create
  // or destroy is missing.
  virtual bool16 RegisterImplementation(PluginID plugin, ImplementationID id,
                                        CreateImplementationProc create,
                                        DestroyImplementationProc destroy,
                                        SizeImplementationProc size,
                                        ReadWriteImplementationProc readWrite,
                                        ReservedImplementationProc reserved1,
                                        ReservedImplementationProc reserved2) = 0;

 protected:
  ~IImplementationRegistry() = default;
};

namespace host {

struct RegisteredImplementation {
  PluginID plugin = 0;
  ImplementationID id = 0;
  CreateImplementationProc create = nullptr;
  DestroyImplementationProc destroy = nullptr;
  SizeImplementationProc size = nullptr;
  ReadWriteImplementationProc readWrite = nullptr;
  ReservedImplementationProc reserved1 = nullptr;
  ReservedImplementationProc reserved2 = nullptr;
};

// Every record, in the order of arrival.
std::vector<RegisteredImplementation> RegisteredImplementations();
// The records one module sent, in the order of arrival.
std::vector<RegisteredImplementation> RegisteredImplementations(PluginID plugin);
std::optional<RegisteredImplementation> FindImplementation(ImplementationID id);
// Drops a module's records; false, with a report, while objects it made live.
bool UnregisterPlugIn(PluginID plugin);
// Implementation objects alive, of one module or of all.
size_t LiveImplementationCount(PluginID plugin);
size_t LiveImplementationCount();

template <class Impl>
concept Persistent = requires(Impl& impl, IQzStream* stream, ImplementationID id) {
  impl.ReadWrite(stream, id);
};

// The registered functions of an implementation class Impl constructed from
// its boss; ReadWrite exists for classes that have a ReadWrite member. They
// run on the module's side of the boundary, so nothing they do throws into
// the host: a construction that fails gives null, a failed ReadWrite stops.
// Internal linkage: a module must not export it (an exported one would keep
// the module from ever being unmapped).
constexpr char kProcsSource[] = "platform/host/ImplementationRegistry";

template <class Impl>
struct ImplementationProcs {
  static Implementation* Create(IQzUnknown* boss) {
    try {
      return new (std::nothrow) Impl(boss);
    } catch (...) {
      ASSERT_FUNC("an implementation could not be made", kProcsSource, __LINE__);
      return nullptr;
    }
  }
  static void Destroy(Implementation* impl) { delete static_cast<Impl*>(impl); }
  static size_t Size() { return sizeof(Impl); }
  static void ReadWrite(Implementation* impl, IQzStream* stream, ImplementationID id) {
    if constexpr (Persistent<Impl>) {
      try {
        if (impl) static_cast<Impl*>(impl)->ReadWrite(stream, id);
      } catch (...) {
        ASSERT_FUNC("an implementation could not read or write its data", kProcsSource, __LINE__);
      }
    }
  }
  static constexpr ReadWriteImplementationProc ReadWriteProc() {
    if constexpr (Persistent<Impl>) {
      return &ReadWrite;
    } else {
      return nullptr;
    }
  }
};

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_IMPLEMENTATIONREGISTRY_H_
