// Factories of package readers and writers, and the choice of form for a URI.
//
// Each returns a new object that the caller owns and deletes, or null; on
// failure a factory deletes whatever it made. An existing folder is read and
// written in the folder form; any other file in the ZIP form, so a UCF file
// is read through the ZIP engine here. The job-bag package picks its reader
// itself (JobBagPackageImpl.h) and reads UCF files through the UCF form.
#ifndef ZEBLIB_PACKAGEFACTORIES_H_
#define ZEBLIB_PACKAGEFACTORIES_H_

#include "platform/tqs/TqString.h"
#include "zeblib/PackageReader.h"
#include "zeblib/PackageWriter.h"
#include "zeblib/Stream.h"
#include "zeblib/URI.h"

namespace zeblib {

// Not yet open / not yet created.
PackageReader* CreateDirectoryPackageReader();
PackageWriter* CreateDirectoryPackageWriter();
PackageReader* CreateZipPackageReader();
PackageWriter* CreateZipPackageWriter();
PackageReader* CreateUcfPackageReader();
PackageWriter* CreateUcfPackageWriter();

// An open reader for the package at `uri`; null for a URI that names no file
// or a package that does not open.
PackageReader* CreatePackageReader(const URI& uri);
// A created writer for a new package at `uri`. A folder package can only be
// written into a folder that already exists; anything else gets a ZIP writer.
PackageWriter* CreatePackageWriter(const URI& uri, const vendra::tqs::TqString& mimeType);

// A ZIP reader opened on, and a ZIP writer started on, a caller's stream.
PackageReader* CreateZipPackageReaderForStream(InputStream* stream);
PackageWriter* CreateZipPackageWriterForStream(OutputStream* stream,
                                               const vendra::tqs::TqString& mimeType);

}  // namespace zeblib

#endif  // ZEBLIB_PACKAGEFACTORIES_H_
