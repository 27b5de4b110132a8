// The ZIP form of a package, written: ZipPackageWriter makes a new archive,
// ZipPackageUpdater changes an existing one.
//
// Both write through the ZIP engine's archive writer (ZipFileWriter.h), one
// entry at a time; an entry's stream must be released before the next entry
// is opened and before Commit. The updater writes a complete new archive into
// a private temporary file, which the engine's clone writer fills with every
// old entry that was neither written again nor removed; Commit moves it over
// the package only once the archive is finished without any failure, so a
// failed update leaves the old archive as it was. An updater that is deleted
// uncommitted removes its temporary file.
//
// Entry paths are refused unless they are usable as they stand
// (IsUsableEntryPath) and stored as they stand (MakeZipEntryName changes
// none of them): an archive must not carry names that would leave the folder
// another tool unpacks it into. A path that matches one already written, in
// any letter case, is refused too, "mimetype" among them.
#ifndef ZEBLIB_ZIPPACKAGEWRITER_H_
#define ZEBLIB_ZIPPACKAGEWRITER_H_

#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqString.h"
#include "zeblib/EntryNames.h"
#include "zeblib/PackageWriter.h"
#include "zeblib/ZipFileWriter.h"

namespace zeblib {

class ZipPackageWriter : public PackageWriter {
 public:
  ZipPackageWriter();

  // Writes the archive into the URI's file, created or truncated;
  // kResultNoStream when it cannot be opened.
  Result Create(const URI& uri, const vendra::tqs::TqString& mimeType) override;
  // Writes the archive into a caller's seekable stream, of which the writer
  // keeps its own reference until Commit.
  Result Start(OutputStream* stream, const vendra::tqs::TqString& mimeType);
  // Deflated when `compress`, else stored. Null for a path that is not
  // usable or was written before, or while another entry's stream is alive.
  SmartPtr<OutputStream> OpenOutputStream(const vendra::tqs::TqPath& path, bool compress,
                                          const EntryInfo* info) override;
  void Abort() override;
  // kResultEntryNotFound for an entry not written.
  Result RemoveEntry(const vendra::tqs::TqPath& path) override;
  // Writes the central directory; kResultFailed when any part of the archive
  // could not be written.
  Result Commit() override;

 private:
  SmartPtr<IZipFileWriter> archive_;
  EntryNameSet names_;
};

class ZipPackageUpdater : public PackageUpdater {
 public:
  // `clone` writes into `temp`, which the updater now owns; `package` is the
  // archive to replace.
  ZipPackageUpdater(const vendra::tqs::TqFile& temp, SmartPtr<IZipFileWriter> clone, const URI& package);
  ~ZipPackageUpdater() override;

  SmartPtr<OutputStream> OpenOutputStream(const vendra::tqs::TqPath& path, bool compress,
                                          const EntryInfo* info) override;
  // Gives the update up: a later Commit fails and changes nothing.
  void Abort() override;
  // 0 whether or not the package has the entry.
  Result RemoveEntry(const vendra::tqs::TqPath& path) override;
  // Finishes the new archive and moves it over the package: kResultFailed
  // when the archive could not be finished or moved (the package is then
  // untouched), kResultCannotResolve when the temporary file has no URI.
  Result Commit() override;

 private:
  vendra::tqs::TqFile temp_;
  SmartPtr<IZipFileWriter> clone_;
  URI package_;
  EntryNameSet names_;  // written in this update; they replace the old entries of their names
};

}  // namespace zeblib

#endif  // ZEBLIB_ZIPPACKAGEWRITER_H_
