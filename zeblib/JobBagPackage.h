// JobBagPackage: the package that holds a job bag's manifest and asset files,
// as the job bag and the host plug-in see it.
//
// It shows the entries as a tree of names, matched without regard to case, and
// changes them inside one update at a time: BeginUpdate, then
// CreateOutputStream and RemoveEntry, then EndUpdate(commit). The tree shows
// the package as it was when opened or last committed; entries written during
// an update appear only after the commit. A package in a single file (UCF)
// gives no update and so cannot be changed in place.
#ifndef ZEBLIB_JOBBAGPACKAGE_H_
#define ZEBLIB_JOBBAGPACKAGE_H_

#include <cstdint>
#include <string>

#include "platform/tqs/TqPath.h"
#include "zeblib/EntryInfo.h"
#include "zeblib/PackageReader.h"
#include "zeblib/RefCountedObject.h"
#include "zeblib/Result.h"
#include "zeblib/SmartPtr.h"
#include "zeblib/Stream.h"

namespace zeblib {

class JobBagPackage : public RefCountedObject {
 public:
  virtual bool IsValid() const = 0;
  // Children of the node at `path` (the empty path is the root); 0 when there
  // is no such node.
  virtual uint32_t GetChildCount(const vendra::tqs::TqPath& path) const = 0;
  // The child's name as a one-component path; empty when there is none.
  virtual vendra::tqs::TqPath GetChildName(uint32_t index, const vendra::tqs::TqPath& path) const = 0;
  // "root" for a top-level entry; empty for the root and for unknown paths.
  virtual vendra::tqs::TqPath GetParentName(const vendra::tqs::TqPath& path) const = 0;
  virtual bool HasChildren(const vendra::tqs::TqPath& path) const = 0;
  virtual bool Exists(const vendra::tqs::TqPath& path) = 0;
  virtual Result GetEntryInfo(const vendra::tqs::TqPath& path, EntryInfo* info) = 0;
  virtual SmartPtr<InputStream> OpenInputStream(const vendra::tqs::TqPath& path) = 0;
  // kResultAlreadyUpdating inside an update; kResultFailed when the package
  // cannot be changed.
  virtual Result BeginUpdate() = 0;
  // Null outside an update.
  virtual SmartPtr<OutputStream> CreateOutputStream(const vendra::tqs::TqPath& path, bool compress,
                                                    const EntryInfo* info) = 0;
  // kResultNotUpdating outside an update.
  virtual Result RemoveEntry(const vendra::tqs::TqPath& path) = 0;
  // Commits or discards the update; kResultNotUpdating without one.
  virtual Result EndUpdate(bool commit) = 0;
  virtual bool IsUcf() const = 0;
  virtual vendra::tqs::TqPath GetManifestPath() const = 0;
  // A new reader of the package's form, owned by the caller.
  virtual PackageReader* CreateReader() const = 0;
  // Why the last read (OpenInputStream, GetEntryInfo) or the last reopen
  // after a commit failed, in words for the user; empty when it did not.
  virtual std::string LastError() const { return std::string(); }
  // The first entry path whose name (or one of its folders) the tree could
  // not keep apart from another one that differs from it only in case; empty
  // when there is none. The tree shows one of the two, so a copy of such a
  // package would lose the other.
  virtual vendra::tqs::TqPath GetNameClash() const { return vendra::tqs::TqPath(); }
  // Whether the tree leaves entries of the package out: names that are not
  // usable as paths below a folder or are nested too deep, a second file
  // name that differs from the first only in case, and a file whose name is
  // also a folder's (the tree shows the folder).
  virtual bool LeavesEntriesOut() const { return false; }
};

}  // namespace zeblib

#endif  // ZEBLIB_JOBBAGPACKAGE_H_
