// CoreFileUtils: whole-file operations of the foundation library.
//
// All of them report failure by returning false; none throws.
#ifndef PLATFORM_TQS_COREFILEUTILS_H_
#define PLATFORM_TQS_COREFILEUTILS_H_

#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqString.h"

namespace vendra::tqs {

class CoreFileUtils {
 public:
  // Creates a new empty file named prefix + six random characters + suffix in
  // $TMPDIR (else /tmp). The file is created exclusively with mode 0600, so
  // no other process can have it or have planted it; `out` names it.
  static bool CreateUniqueTempFile(const TqString& prefix, const TqString& suffix, TqFile& out);

  // Moves a file, replacing an existing destination file whatever
  // `failIfExists` says: callers rely on the replacement. Across file systems
  // it copies into a temporary file beside the destination, syncs it, renames
  // it into place and then removes the source, so the destination is never
  // seen half-written. The modification time and permissions go along.
  static bool MoveFileW(const TqFile& from, const TqFile& to, bool failIfExists);

  // Deletes a folder: with `recursive`, everything in it as well; without it,
  // only an empty folder. A symbolic link met inside is removed, never
  // followed, and a folder that is itself a symbolic link is refused.
  static bool DeleteDirectory(const TqFile& folder, bool recursive);

  // Whether two files name the same place. When both exist, they are
  // compared by device and inode, so links and different spellings match;
  // otherwise, when `allowMissing` is true, by their absolute paths with ".",
  // ".." and repeated slashes resolved lexically (case-sensitive). With
  // `allowMissing` false, a missing file never matches.
  static bool PathsEquivalent(const TqFile& a, const TqFile& b, bool allowMissing);

  // The absolute form of a file's path, taken from the current working folder
  // when relative, normalised lexically. Empty when the path is empty.
  static TqPath AbsolutePath(const TqFile& file);
};

}  // namespace vendra::tqs

#endif  // PLATFORM_TQS_COREFILEUTILS_H_
