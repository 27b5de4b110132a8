// The folder form of a package: each entry is a file below one folder.
//
// Entry paths from packages and manifests are outside input, so every path is
// checked before it reaches the file system: a path that is absolute, or has
// a ".", ".." or otherwise invalid component, names no entry. The walk of the
// folder does not follow symbolic links: it reports each one (and anything
// else that is neither file nor folder) as left out, not as an entry.
//
// The writer lands every change at once: there is nothing to commit and
// nothing Abort can undo. An entry's modification time is applied when its
// output stream is released, after the data is written. It refuses a name
// that matches one it wrote before, or one already in the folder, without
// regard to case but spelled otherwise (EntryNames.h): every lookup in a job
// bag would find only one of the two.
#ifndef ZEBLIB_DIRECTORYPACKAGE_H_
#define ZEBLIB_DIRECTORYPACKAGE_H_

#include <map>
#include <optional>
#include <string>

#include "platform/tqs/TqFile.h"
#include "zeblib/EntryNames.h"
#include "zeblib/ExplodeTargets.h"
#include "zeblib/PackageReader.h"
#include "zeblib/PackageWriter.h"

namespace zeblib {

class DirectoryPackageReader : public PackageReader {
 public:
  // The folder need not exist; kResultCannotResolve when the URI names no file.
  Result Open(const URI& uri) override;
  // Files only, depth first, in listing order; hidden files included, but
  // not the library's own temporary files (".name.zeb-XXXXXX", and the
  // ".Manifest.fvjb.<pid>.<n>" of earlier versions) that a crash left. A
  // folder that is there but cannot be listed is reported left out.
  void Enumerate(Enumerator& enumerator) const override;
  SmartPtr<InputStream> OpenInputStream(const vendra::tqs::TqPath& path) override;
  // kResultEntryNotFound for a missing file. Type and creator are 0 when the
  // file has none.
  Result GetEntryInfo(const vendra::tqs::TqPath& path, EntryInfo* info) override;
  // A writer already bound to the folder.
  PackageUpdater* CreateUpdater() override;
  bool IsUcf() const override { return false; }

 private:
  void EnumerateFolder(const vendra::tqs::TqPath& relative, Enumerator& enumerator) const;

  vendra::tqs::TqFile folder_;
  DestinationGuard guard_{vendra::tqs::TqFile()};  // for folder_
};

class DirectoryPackageWriter : public PackageWriter {
 public:
  DirectoryPackageWriter() = default;
  explicit DirectoryPackageWriter(const vendra::tqs::TqFile& folder) : folder_(folder), guard_(folder) {}

  // kResultFailed when a folder is already held (also after a Create that
  // failed). The folder is not made here, and the mime type is not used.
  Result Create(const URI& uri, const vendra::tqs::TqString& mimeType) override;
  // Compression is not used. Null without a folder, for a bad path, and for
  // a name that clashes with one written before or one in the folder.
  SmartPtr<OutputStream> OpenOutputStream(const vendra::tqs::TqPath& path, bool compress,
                                          const EntryInfo* info) override;
  void Abort() override {}
  // kResultOk only when the file existed and was deleted.
  Result RemoveEntry(const vendra::tqs::TqPath& path) override;
  // Drops the folder: the writer is unusable afterwards.
  Result Commit() override;

 private:
  // False when `path`, or a folder on its way, is in the folder on the disk
  // under another spelling that matches it without regard to case.
  bool ClashesOnDisk(const vendra::tqs::TqPath& path);

  std::optional<vendra::tqs::TqFile> folder_;
  DestinationGuard guard_{vendra::tqs::TqFile()};  // for folder_
  EntryNameSet written_;
  // Each folder is listed once: the names in it, keyed without regard to case.
  std::map<std::string, EntryNameSet> listed_;
};

}  // namespace zeblib

#endif  // ZEBLIB_DIRECTORYPACKAGE_H_
