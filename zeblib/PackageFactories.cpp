/*
 * Makes package readers and writers, choosing the folder form when the URI names an existing
 * folder and the ZIP form otherwise. The two functions that take a URI return an object already
 * opened or created, or null; the caller owns it.
 */
#include "zeblib/PackageFactories.h"

#include <exception>
#include <memory>

#include "platform/tqs/TqFile.h"
#include "zeblib/DirectoryPackage.h"

namespace zeblib {
namespace {

bool IsExistingFolder(const vendra::tqs::TqFile& file) {
  bool folder = false;
  // A failed query counts as no folder, so a target folder must exist beforehand to be written as
  // one.
  return file.GetAttribute(vendra::tqs::TqBoolAttribute::kFolder, folder) && folder;
}

}  // namespace

PackageReader* CreateDirectoryPackageReader() { return new DirectoryPackageReader(); }

PackageWriter* CreateDirectoryPackageWriter() { return new DirectoryPackageWriter(); }

PackageReader* CreatePackageReader(const URI& uri) {
  try {
    vendra::tqs::TqFile file;
    if (!uri.ToFile(file)) return nullptr;
    std::unique_ptr<PackageReader> reader(IsExistingFolder(file) ? CreateDirectoryPackageReader()
                                                                 : CreateZipPackageReader());
    // Until release, the unique_ptr destroys the reader on a failed open or an exception.
    if (!reader || reader->Open(uri).Failed()) return nullptr;
    return reader.release();
  } catch (const std::exception&) {
    return nullptr;
  }
}

PackageWriter* CreatePackageWriter(const URI& uri, const vendra::tqs::TqString& mimeType) {
  try {
    vendra::tqs::TqFile file;
    if (!uri.ToFile(file)) return nullptr;
    std::unique_ptr<PackageWriter> writer(IsExistingFolder(file) ? CreateDirectoryPackageWriter()
                                                                 : CreateZipPackageWriter());
    // Null covers every failure alike, so the caller does not learn the reason.
    if (!writer || writer->Create(uri, mimeType).Failed()) return nullptr;
    return writer.release();
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace zeblib
