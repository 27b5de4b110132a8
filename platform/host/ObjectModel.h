// The object model: the class table, object creation and an object's identity.
//
// A class declares which implementation serves each of its interfaces;
// host and module implementations mix freely on one class. Modules declare
// their classes in resources of their own, which the loader hands to
// DeclareClasses; a second declaration of a class adds to the first, which
// is how a module puts its implementations on host classes. A boss builds
// every part it can when it is made, and a part whose implementation is
// registered only later is built at the first query for its interface.
#ifndef PLATFORM_HOST_OBJECTMODEL_H_
#define PLATFORM_HOST_OBJECTMODEL_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/DataBase.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IObjectModel;

IObjectModel* GetObjectModelInstance();

// A new object of the class with one reference, as its interface iid; null
// when the class is unknown, lacks iid, or one of its implementations is not
// registered or cannot be made. Objects made here live in no database.
IQzUnknown* CreateObject(ClassID cls, InterfaceID iid,
                         IObjectModel* model = GetObjectModelInstance());

// Identity of the object behind any of its interfaces. An object in no
// database has UID kInvalidUID and database null; a null object has class 0.
ClassID GetClass(IQzUnknown* obj);
UID GetUID(IQzUnknown* obj);
IDataBase* GetDataBase(IQzUnknown* obj);
UIDRef GetUIDRef(IQzUnknown* obj);

namespace host {

struct InterfaceImplementation {
  InterfaceID iid = 0;
  ImplementationID impl = 0;
};

struct ClassDeclaration {
  ClassID id = 0;
  // Objects of the class can live in a database and keep persistent data.
  bool persistent = false;
  std::vector<InterfaceImplementation> parts;
  // The services whose providers the class's objects are (ServiceRegistry.h).
  std::vector<uint32_t> services = {};
};

// An interface declared twice on one class keeps its first implementation,
// and the second is reported.
void DeclareClass(const ClassDeclaration& declaration);
void DeclareClasses(const std::vector<ClassDeclaration>& declarations);
std::optional<ClassDeclaration> FindClass(ClassID cls);
// The classes that provide the service, in the order they were first declared.
std::vector<ClassID> ServiceProviderClasses(uint32_t service);

// Objects alive, of every class or of one.
size_t LiveBossCount();
size_t LiveBossCount(ClassID cls);

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_OBJECTMODEL_H_
