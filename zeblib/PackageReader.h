// PackageReader: reads the entries of a package, in whichever form it is kept
// (a folder, a ZIP file, a UCF file).
//
// Not reference-counted: each reader has one owner, who deletes it through the
// virtual destructor. A reader is made, opened once, then asked any number of
// times. Entry paths are relative to the package root.
#ifndef ZEBLIB_PACKAGEREADER_H_
#define ZEBLIB_PACKAGEREADER_H_

#include <string>

#include "platform/tqs/TqPath.h"
#include "zeblib/EntryInfo.h"
#include "zeblib/PackageUpdater.h"
#include "zeblib/PackageUtils.h"
#include "zeblib/Result.h"
#include "zeblib/SmartPtr.h"
#include "zeblib/Stream.h"
#include "zeblib/URI.h"

namespace zeblib {

class PackageReader {
 public:
  // Receives the entries of an enumeration, one call each.
  class Enumerator {
   public:
    virtual ~Enumerator() = default;
    // True asks for more. The ZIP form stops at the first false; the folder
    // and UCF forms ignore the answer.
    virtual bool OnEntry(const vendra::tqs::TqPath& path) = 0;
    // An entry the reader does not hand on because its name cannot be used
    // as a path below a folder ("../x", "/abs"): so that a caller who copies
    // the package can tell that the copy is not whole.
    virtual void OnLeftOut(const vendra::tqs::TqPath& path) { static_cast<void>(path); }
  };

  PackageReader() = default;
  PackageReader(const PackageReader&) = delete;
  PackageReader& operator=(const PackageReader&) = delete;
  virtual ~PackageReader() = default;

  virtual Result Open(const URI& uri) = 0;
  virtual void Enumerate(Enumerator& enumerator) const = 0;
  // Null when the entry cannot be opened.
  virtual SmartPtr<InputStream> OpenInputStream(const vendra::tqs::TqPath& path) = 0;
  // kResultOk when the entry is known (filling `info` when given);
  // kResultEntryNotFound or kResultFailed otherwise, per form.
  virtual Result GetEntryInfo(const vendra::tqs::TqPath& path, EntryInfo* info) = 0;
  // A new updater of this same package, owned by the caller, or null.
  virtual PackageUpdater* CreateUpdater() = 0;
  // True when the package is a single file (ZIP or UCF), false for a folder.
  virtual bool IsUcf() const = 0;
  // Why the last Open, OpenInputStream or GetEntryInfo failed, in words for
  // the user, beside the Result it gave; empty when the form keeps no reason
  // or nothing failed.
  virtual std::string LastError() const { return std::string(); }
};

// Whether an entry path that came from outside (a package, a manifest) may be
// used: a valid package path that cannot leave the folder it is joined to.
inline bool IsUsableEntryPath(const vendra::tqs::TqPath& path) {
  return IsValidPackagePath(path) && IsSafeRelativePath(path);
}

}  // namespace zeblib

#endif  // ZEBLIB_PACKAGEREADER_H_
