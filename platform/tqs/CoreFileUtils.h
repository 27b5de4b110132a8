// CoreFileUtils: whole-file operations of the foundation library, and the
// one place where the libraries above it reach the operating system's files.
//
// All of them report failure by returning false (or null, or an empty file);
// none throws except where a callback given to them throws. A std::FILE
// handed out belongs to the caller, who closes it.
//
// Files that replace others are written whole into a temporary file beside
// the target, which stays private (0600) until it is synced and renamed over
// the target, so a write cut short never shows. The file that lands keeps the
// permissions of the regular file it replaces; a new one gets what the user's
// umask gives a new file (0666 & ~umask), unless the caller asks for a
// private one. Its modification time lies strictly after the replaced
// file's, so that readers watching the time see every new version.
#ifndef PLATFORM_TQS_COREFILEUTILS_H_
#define PLATFORM_TQS_COREFILEUTILS_H_

#include <cstdint>
#include <cstdio>
#include <functional>

#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqString.h"

namespace vendra::tqs {

// The permissions of a file that lands where none was.
enum class TqNewFileMode {
  kUmask,    // 0666 & ~umask, as cp and zip give a new file
  kPrivate,  // 0600, also when a file with other permissions is replaced
};

// What a name stands for, without following a link at it.
enum class TqFileKind { kMissing, kFile, kFolder, kLink, kSpecial };

// Which file a name leads to, whatever path reached it.
struct TqFileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const TqFileIdentity&) const = default;
};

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

  // The absolute path with every link resolved; false when the file is
  // missing (or a folder on the way cannot be read).
  static bool ResolveLinks(const TqFile& file, TqFile& out);
  // Never follows a link at the file itself; kMissing also when it cannot be
  // examined.
  static TqFileKind GetFileKind(const TqFile& file);
  // The identity of the file a name leads to, links followed; false when it
  // is missing.
  static bool GetFileIdentity(const TqFile& file, TqFileIdentity& out);

  // Makes a folder that only its owner may enter (0700); true when a folder
  // is there afterwards, whoever made it.
  static bool MakePrivateFolder(const TqFile& folder);
  // $HOME; empty when it is not set.
  static TqFile UserHomeFolder();
  // The user's data folder: $XDG_DATA_HOME when absolute, else
  // $HOME/.local/share. With `create`, missing folders of its path are made
  // private (0700). False when neither variable gives one.
  static bool UserDataFolder(bool create, TqFile& out);

  // An existing regular file opened for reading; null for a missing file, a
  // folder, or one that does not open.
  static std::FILE* OpenForReading(const TqFile& file);
  // A regular file opened for writing, created (0666 & ~umask) or truncated,
  // never through a link at the file itself and never a FIFO or device:
  // those are refused without blocking. Its folder must exist.
  static std::FILE* OpenForWritingNoFollow(const TqFile& file);

  // A new, empty, private (0600) file in the folder of `file`, named
  // "." + its name + ".zeb-" + six random characters, so that a rename onto
  // `file` stays on one file system. The folder must exist.
  static bool CreateTempFileBeside(const TqFile& file, TqFile& temp);
  // Whether a name is one that CreateTempFileBeside gives: what a crash can
  // leave behind, and no file of the user's.
  static bool IsTempFileBesideName(const TqString& name);
  // Puts a finished temporary file in the place of `target`, as described
  // above: synced, given its permissions, dated, renamed. Across file systems
  // it is copied beside the target first. `temp` is gone afterwards unless
  // this fails.
  static bool MoveIntoPlace(const TqFile& temp, const TqFile& target, TqNewFileMode mode);
  // Replaces `target` whole with what `write` writes into the stream it is
  // given (unbuffered; the stream stays this function's, and must not be
  // closed). Nothing changes at `target` when `write` answers false or a
  // step fails, and no temporary file stays. With `followLink`, a link at
  // `target` is resolved and the file it leads to is replaced; without it,
  // the link itself is. False without calling `write` when the target is a
  // folder or its folder cannot take a new file.
  static bool ReplaceFile(const TqFile& target, TqNewFileMode mode, bool followLink,
                          const std::function<bool(std::FILE*)>& write);
};

}  // namespace vendra::tqs

#endif  // PLATFORM_TQS_COREFILEUTILS_H_
