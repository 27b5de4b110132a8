// Registering one of the plug-in's implementation classes.
//
// ZEB_REGISTER_IMPLEMENTATION(Class, id), written once in the source file
// that defines Class, gives the record of Class and its accessor
// Class##Registration(), and pushes the record on the module's list while
// the module's static objects are initialised. Class is constructed from
// its boss, and a Class with a ReadWrite(IQzStream*, ImplementationID)
// member is persistent.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBREGISTRATION_H_
#define SOURCE_COMPONENTS_ZEB_ZEBREGISTRATION_H_

#include "platform/host/ImplementationRegistry.h"
#include "source/public/libs/publiclib/plugins/ImplementationRegistration.h"

namespace zeb {

template <class Impl>
ImplementationRegistration& Register(ImplementationRegistration& record, ImplementationID id) {
  using Procs = host::ImplementationProcs<Impl>;
  return RegisterImplementation(record, id, &Procs::Create, &Procs::Destroy, &Procs::Size,
                                Procs::ReadWriteProc(), nullptr, nullptr);
}

// Touches every record's accessor, so that no record is left out of the
// module; it does nothing at run time.
void ReferenceRegistrations();

}  // namespace zeb

#define ZEB_REGISTER_IMPLEMENTATION(Class, id)                                     \
  ImplementationRegistration& Class##Registration() {                              \
    static constinit ImplementationRegistration record{};                          \
    static ImplementationRegistration& registered = ::zeb::Register<Class>(record, id); \
    return registered;                                                             \
  }                                                                                \
  [[maybe_unused]] static ImplementationRegistration& Class##Registered = Class##Registration()

#endif  // SOURCE_COMPONENTS_ZEB_ZEBREGISTRATION_H_
