// Checks that keep files written from a package inside the folder they are
// written into. Entry names come from archives other people made, so a name
// may try to climb out ("..", "/abs", "a\..\b"), and a folder or file already
// in the destination may be a symbolic link that leads out of it.
#ifndef ZEBLIB_EXPLODETARGETS_H_
#define ZEBLIB_EXPLODETARGETS_H_

#include "platform/tqs/CoreFileUtils.h"
#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqPath.h"
#include "zeblib/SmartPtr.h"
#include "zeblib/Stream.h"

namespace zeblib {

// One plain name that can be joined to a folder without leaving it: not
// empty, ".", "..", ending in "." or absolute, and free of "/", "\", NUL and
// control characters.
bool IsSafeEntryName(const vendra::tqs::TqPath& name);
// Every component of a relative entry path passes IsSafeEntryName.
bool IsSafeEntryPath(const vendra::tqs::TqPath& path);

// Admits paths that stay inside one destination folder, both by their text
// and on the disk.
class DestinationGuard {
 public:
  explicit DestinationGuard(const vendra::tqs::TqFile& top) : top_(top) {}

  // Call once the destination exists: links in the destination's own path
  // are the caller's choice and are resolved here.
  void Resolve();
  // Whether Resolve found the destination.
  bool IsResolved() const { return top_real_.HasPath(); }
  // A folder inside the destination; an existing one may be a link only when
  // it leads to a place inside.
  bool AdmitsFolder(const vendra::tqs::TqFile& folder) const;
  // A file inside the destination that is not an existing link or special file.
  bool AdmitsFile(const vendra::tqs::TqFile& file) const;
  // Any file, wherever it is, that is not an existing link or special file.
  static bool IsPlainFileOrMissing(const vendra::tqs::TqFile& file);

 private:
  bool Inside(const vendra::tqs::TqFile& path) const;
  // Inside by the real path of the deepest part of `absolute` that exists.
  bool ResolvesInside(const vendra::tqs::TqPath& absolute) const;

  vendra::tqs::TqFile top_;
  vendra::tqs::TqFile top_real_;  // the destination with its links resolved; empty until Resolve finds it
  vendra::tqs::TqFileIdentity top_identity_;  // of top_real_ when resolved
};

// An output stream on `file`, created or truncated, that never follows a
// link at the file itself. Missing parent folders are made. Null on failure.
SmartPtr<OutputStream> OpenFileForWritingNoFollow(const vendra::tqs::TqFile& file);

}  // namespace zeblib

#endif  // ZEBLIB_EXPLODETARGETS_H_
