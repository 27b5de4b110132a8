// zeb::PackageAccess: one host-facing way into a package, whatever form it
// has and wherever it came from, and the factories that open one.
//
// Three kinds stand behind it: the package of an open job bag, a package
// reader (which makes an updater on demand) and a package writer alone.
// Changes are bracketed by BeginUpdate and EndUpdate(commit); an entry
// written through OpenOutputStream is complete only once the last reference
// to its stream is gone, so release it before the next entry and before
// EndUpdate. Discarding an update keeps the old content only for the
// single-file forms: a folder is written in place.
//
// Access objects are reference-counted; factories hand the caller the one
// reference. Host streams they open carry one reference for the caller and
// the entry path in their package stream data (IZEBPackageStreamData.h).
#ifndef SOURCE_COMPONENTS_ZEB_ZEBPACKAGEUTILITIES_H_
#define SOURCE_COMPONENTS_ZEB_ZEBPACKAGEUTILITIES_H_

#include <cstdint>

#include "platform/host/Files.h"
#include "platform/host/Stream.h"
#include "platform/host/URI.h"
#include "source/components/zeb/ZEBRefCountedObject.h"
#include "zeblib/JobBagPackage.h"

namespace zeb {

class PackageAccess : public ZEBRefCountedObject {
 public:
  class ItemCallback {
   public:
    virtual ~ItemCallback() = default;
    // True asks for more; only the ZIP form stops at a false answer.
    virtual bool16 OnItem(const FVPath& path) = 0;
  };

  // Calls back once per entry; only a package reader lists its entries.
  virtual void Enumerate(ItemCallback& callback) = 0;
  virtual bool Exists(const FVPath& path) = 0;
  virtual IQzStream* OpenInputStream(const FVPath& path) = 0;
  // The entry's modification time as a FILETIME (0 unknown).
  virtual bool GetEntryTime(const FVPath& path, uint64_t& time) = 0;
  virtual bool IsValid() = 0;
  virtual bool BeginUpdate() = 0;
  virtual bool EndUpdate(bool16 commit) = 0;
  // A compressed entry, new or replacing one; null outside an update.
  virtual IQzStream* OpenOutputStream(const FVPath& path) = 0;
  virtual void Abort() = 0;
  virtual bool RemoveEntry(const FVPath& path) = 0;
  // The package is one file (ZIP or UCF) rather than a folder.
  virtual bool IsUcf() = 0;
};

// A reader of the package at `uri`. With `create`, a missing file becomes a
// new, empty package first; an existing file that does not read as one is
// never replaced: the answer is null and the file stays as it was.
ZEBSmartPtr<PackageAccess> OpenPackageAccessForURI(const URI& uri, bool16 create, const char* mediaType);
ZEBSmartPtr<PackageAccess> OpenPackageAccessForFile(const FVFile& file);
// A ZIP reader over the whole stream, from its first byte; it cannot update.
ZEBSmartPtr<PackageAccess> OpenPackageAccessForStream(IQzStream* stream);
// A ZIP writer into the stream, spent by its EndUpdate.
ZEBSmartPtr<PackageAccess> CreatePackageWriterAccessForStream(IQzStream* stream, const char* mediaType);
ZEBSmartPtr<PackageAccess> CreatePackagePackageAccess(const zeblib::SmartPtr<zeblib::JobBagPackage>& package);

}  // namespace zeb

#endif  // SOURCE_COMPONENTS_ZEB_ZEBPACKAGEUTILITIES_H_
