// PackageUpdater: writes changes into a package, in whichever form it is kept.
//
// Not reference-counted: each updater has one owner, who deletes it through
// the virtual destructor after Commit or Abort. An output stream must be
// released before the next OpenOutputStream and before Commit; the ZIP form
// depends on it.
#ifndef ZEBLIB_PACKAGEUPDATER_H_
#define ZEBLIB_PACKAGEUPDATER_H_

#include "platform/tqs/TqPath.h"
#include "zeblib/EntryInfo.h"
#include "zeblib/Result.h"
#include "zeblib/SmartPtr.h"
#include "zeblib/Stream.h"

namespace zeblib {

class PackageUpdater {
 public:
  PackageUpdater() = default;
  PackageUpdater(const PackageUpdater&) = delete;
  PackageUpdater& operator=(const PackageUpdater&) = delete;
  virtual ~PackageUpdater() = default;

  // A stream whose data becomes the entry at `path` (new or replaced), with
  // the time, type and creator of `info` when given; null on failure.
  virtual SmartPtr<OutputStream> OpenOutputStream(const vendra::tqs::TqPath& path, bool compress,
                                                  const EntryInfo* info) = 0;
  // Gives up what was written, where the form can.
  virtual void Abort() = 0;
  virtual Result RemoveEntry(const vendra::tqs::TqPath& path) = 0;
  // Makes the changes permanent; the object is not used afterwards.
  virtual Result Commit() = 0;
};

}  // namespace zeblib

#endif  // ZEBLIB_PACKAGEUPDATER_H_
