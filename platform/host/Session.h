// The session: the root object of the session database, and the utilities.
//
// One session runs at a time. Its object (class kSessionBoss, UID 1 of the
// session database) carries the implementation registry and whatever the
// modules add to the class; GetExecutionContextSession lends it without a
// reference. UtilsBoss::QueryUtils answers the interfaces of the one
// utilities object, the host's and the modules' alike. A test starts a
// session, loads modules into it, and ends it; SaveSession and
// RestartSession take the database through its saved bytes in between.
#ifndef PLATFORM_HOST_SESSION_H_
#define PLATFORM_HOST_SESSION_H_

#include <string>

#include "platform/host/DataBase.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class ISession : public IQzUnknown {
 public:
  virtual IDataBase* GetSessionDataBase() = 0;

 protected:
  ~ISession() = default;
};

// Borrowed: no reference is added. Null when no session runs.
ISession* GetExecutionContextSession();

class UtilsBoss {
 public:
  // The utility interface with one reference, or null.
  static IQzUnknown* QueryUtils(InterfaceID iid);
};

namespace host {

// A fresh class table and registry with the host's own parts, a new
// database and its session object. False when a session runs already.
bool StartSession();
// Releases the session's objects and forgets every class and registration.
void EndSession();
bool SessionRunning();
MemoryDataBase* SessionDataBase();

std::string SaveSession();
// Rebuilds the session database from saved bytes and instantiates the
// session object again, whose persistent parts read their data back. False,
// with the session unchanged, for bytes that are not a saved database or
// whose UID 1 is not the session object.
bool RestartSession(const std::string& bytes);

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_SESSION_H_
