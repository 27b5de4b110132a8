// IZEBPackageUtils (IID_IZEBPACKAGEUTILS, on the utilities object): the
// plug-in's one service for packages and job bags.
//
// It opens packages as zeb::PackageAccess objects, makes import stream
// providers, reaches the session's job-bag manager and the per-user cache
// of exploded job bags, opens, copies and time-stamps file streams, and
// hands out writers of new job bags (Exporter, with nested Packagers).
// Every host object it returns carries one reference for the caller;
// providers belong to the caller outright. Failures answer null or false.
#ifndef SOURCE_COMPONENTS_ZEB_IZEBPACKAGEUTILS_H_
#define SOURCE_COMPONENTS_ZEB_IZEBPACKAGEUTILS_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/Files.h"
#include "platform/host/Stream.h"
#include "platform/host/URI.h"
#include "platform/host/WideString.h"
#include "source/components/zeb/ZEBImportStreamProvider.h"
#include "source/components/zeb/ZEBPackageUtilities.h"
#include "source/components/zeb/ZEBRefCountedObject.h"

class IJobBag;
class IJobBagManager;

class IZEBPackageUtils : public IQzUnknown {
 public:
  // Writes the entries of a job bag being built. Each entry's stream is
  // written and released, and each nested packager ended, before the one
  // that handed it out goes on.
  class Packager : public ZEBRefCountedObject {
   public:
    // `stream` receives the entry's stream, replacing (and releasing) what
    // it held. False when the entry cannot be added or no stream comes of
    // it; the manifest's own path is refused.
    virtual bool16 AddFile(const WideString& id, const FVPath& path, const WideString& userCategory,
                           bool16 compress, bool16 registerAsset, IQzStream*& stream) = 0;
    // A stored entry holding a whole job bag, written through `packager`
    // and complete once that is ended with commit.
    virtual bool16 AddNestedJobBag(const WideString& id, const FVPath& path, const WideString& userCategory,
                                   bool16 registerAsset, ZEBSmartPtr<Packager>& packager) = 0;
    // With commit, writes the manifest and finishes; without, gives all up.
    virtual bool16 End(bool16 commit) = 0;
  };

  struct ExportOptions {
    // One ZIP file instead of a folder with its manifest.
    bool16 ucf = kFalse;
  };

  class Exporter : public Packager {
   public:
    // Folder form: `destination` names the manifest file. ZIP form: the archive.
    virtual bool16 Begin(const URI& destination, const ExportOptions& options) = 0;
  };

  // OpenPackageAccessForURI (ZEBPackageUtilities.h).
  virtual ZEBSmartPtr<zeb::PackageAccess> OpenPackage(const URI& uri, bool16 create, const char* mediaType) = 0;
  virtual ZEBSmartPtr<zeb::PackageAccess> OpenPackageFile(const FVFile& file) = 0;
  virtual ZEBSmartPtr<zeb::PackageAccess> CreatePackageWriter(IQzStream* stream, const char* mediaType) = 0;

  // Through the session's job-bag manager. `manifestFile` false: the URI
  // names the package.
  virtual IJobBag* OpenJobBag(const URI& uri, bool16 fromCache, bool16 manifestFile) = 0;
  virtual IJobBag* CreateJobBag(const URI& uri, bool16 withPackage) = 0;
  virtual IJobBag* CreatePackagedJobBag(const URI& uri) = 0;
  // The package is exploded for editing, as the per-user cache records.
  virtual bool16 IsJobBagOpenForEdit(const URI& uri) = 0;

  virtual std::unique_ptr<zeb::ImportStreamProvider> CreateURIStreamProvider(const std::vector<URI>& uris) = 0;
  // Null when no package opens at the URI; nothing is created.
  virtual std::unique_ptr<zeb::ImportStreamProvider> CreatePackageStreamProvider(const URI& uri) = 0;
  // The snippet files of a ZIP package in the stream, else the stream
  // itself once; null for no stream.
  virtual std::unique_ptr<zeb::ImportStreamProvider> CreateStreamProvider(IQzStream* stream) = 0;

  // "Manifest.fvjb"; answers `out`.
  virtual FVPath& GetManifestPath(FVPath& out) = 0;
  virtual IJobBagManager* GetJobBagManager() = 0;
  // zeb::OpenFileStream (ZEBPackageUtils.h).
  virtual IQzStream* OpenFileStream(const URI& uri, uint32_t mode) = 0;
  // FILETIME; 0 for a URI without a file and for a missing file.
  virtual uint64_t GetModificationTime(const URI& uri) = 0;
  // From a read stream to its end into a write stream, 1024 bytes at a
  // time. False for a missing stream or one that moves the wrong way, a
  // short write, and a read that failed rather than ended.
  virtual bool16 CopyStream(IQzStream* source, IQzStream* destination) = 0;
  // A new exporter into `out`, or null; answers `out`.
  virtual ZEBSmartPtr<Exporter>& CreateExporter(ZEBSmartPtr<Exporter>& out) = 0;

 protected:
  ~IZEBPackageUtils() = default;
};

#endif  // SOURCE_COMPONENTS_ZEB_IZEBPACKAGEUTILS_H_
