// The ZIP form of a package: one archive file, read through the library's own
// ZIP engine (ZipFileReader.h).
//
// ZipPackageReader owns a reference to its archive reader, which in turn
// holds the archive stream; entry streams it hands out keep the archive
// reader alive on their own. Entry paths become entry names as their
// "/"-separated UTF-8 text, and the engine looks names up with ASCII letters
// folded. The Mac OS type and creator of an entry travel in its ZipIt extra
// field (PackageUtils.h).
//
// Deflated entries are inflated as they are read, and checked (size and
// CRC-32) by the read that reaches their end: a damaged entry opens, but that
// read comes back short and ReadFailed() turns true. Only a caller that seeks
// elsewhere in one has it inflated whole first (into memory, or a temporary
// file for a large one), and then meets damage at that seek. Stored entries
// are windows onto the archive.
//
// Entry names reach an Enumerator as they stand in the archive: whoever maps
// them to files must check them first (IsUsableEntryPath).
#ifndef ZEBLIB_ZIPPACKAGEREADER_H_
#define ZEBLIB_ZIPPACKAGEREADER_H_

#include <optional>
#include <string>

#include "zeblib/PackageReader.h"
#include "zeblib/ZipFileReader.h"

namespace zeblib {

// The engine's name of a package entry.
std::string ZipEntryNameOf(const vendra::tqs::TqPath& path);

class ZipPackageReader : public PackageReader {
 public:
  ZipPackageReader();

  // Keeps the URI only when the archive opens.
  Result Open(const URI& uri) override;
  // Opens the archive in a caller's stream, of which the reader keeps its own
  // reference. kResultNoStream without a stream or when the archive is unusable.
  Result OpenStream(InputStream* stream);
  // Every entry but the one named exactly "mimetype" and folder entries
  // (names ending in "/"); stops at the first false.
  void Enumerate(Enumerator& enumerator) const override;
  // Null for an unknown entry, or one that cannot start (its header is not
  // its record's, its data is encrypted).
  SmartPtr<InputStream> OpenInputStream(const vendra::tqs::TqPath& path) override;
  // kResultEntryNotFound for an unknown entry. Type and creator are 0 for an
  // entry without an extra field, and left as they are when its extra field
  // holds no ZipIt field.
  Result GetEntryInfo(const vendra::tqs::TqPath& path, EntryInfo* info) override;
  // Null for a reader opened on a stream, and while any entry stream of this
  // reader is alive.
  PackageUpdater* CreateUpdater() override;
  bool IsUcf() const override { return true; }
  // The engine's text, or the reason this layer gave up.
  std::string LastError() const override { return last_error_; }

 private:
  // Keeps the engine's reason for a failure, or `fallback` when it has none.
  void NoteFailure(const char* fallback);

  SmartPtr<IZipFileReader> archive_;
  std::string last_error_;
  std::optional<URI> uri_;
};

}  // namespace zeblib

#endif  // ZEBLIB_ZIPPACKAGEREADER_H_
