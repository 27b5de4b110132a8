// JobBag::Open and JobBag::Create: how a job bag finds its manifest, its
// package and its storage.
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "zeblib/JobBagCacheManager.h"
#include "zeblib/JobBagImpl.h"
#include "zeblib/JobBagPackageImpl.h"
#include "zeblib/Manifest.h"
#include "zeblib/PackageFactories.h"
#include "zeblib/PackageUtils.h"
#include "zeblib/StreamFactories.h"

namespace zeblib {

using vendra::tqs::TqFile;
using vendra::tqs::TqPath;
using vendra::tqs::TqPathComponent;
using vendra::tqs::TqString;

namespace {

// The exploded local copy that the cache of open job bags records for a package.
bool FindOpenJobBagInCache(const URI& uri, TqFile* local) {
  JobBagCacheManager* cache = JobBagCacheManager::GetInstance();
  return cache != nullptr && cache->FindOpenJobBag(uri, local);
}

TqPath ManifestPathOf(const URI& uri) {
  TqPathComponent name;
  return uri.GetName(name) ? TqPath(name) : GetDefaultManifestPath();
}

Result WriteUcf(const JobBag& jobBag, const URI& uri, const TqString& mimeType) {
  std::unique_ptr<PackageWriter> writer(CreateZipPackageWriter());
  if (!writer) return kResultFailed;
  if (Result created = writer->Create(uri, mimeType); created.Failed()) return created;
  Result result;
  {
    SmartPtr<OutputStream> stream = writer->OpenOutputStream(GetDefaultManifestPath(), false, nullptr);
    result = WriteManifest(&jobBag, stream.Get());
  }
  if (result.IsOk()) return writer->Commit();
  writer->Abort();
  return result;
}

// A new single-file package at `uri` holding only the job bag's manifest.
// It is written beside the target and moved into place once whole, so a
// failed create leaves neither a cut-off archive nor a changed old file.
Result CreateUcf(const JobBag& jobBag, const URI& uri, const TqString& mimeType) {
  TqFile target;
  TqFile temp;
  URI tempURI;
  if (!uri.ToFile(target) || !CreateTempFileBeside(target, temp)) return kResultNoStream;
  Result result = kResultFailed;
  try {
    result = URI::FromFile(temp, tempURI) ? WriteUcf(jobBag, tempURI, mimeType) : kResultCannotResolve;
  } catch (const std::exception&) {
    result = kResultFailed;
  }
  if (result.IsOk()) result = MoveTempFileIntoPlace(tempURI, uri);
  if (result.Failed()) temp.Delete();
  return result;
}

// The manifest, written whole or not at all over whatever file was there.
Result CreateManifestFile(const JobBag& jobBag, const URI& uri) {
  TqFile file;
  if (!uri.ToFile(file) || !file.HasParentPath() || !TqFile(file.GetParentPath()).MakeDirectory(true)) {
    return kResultNoStream;
  }
  return WriteManifestFile(jobBag, file, true);
}

}  // namespace

SmartPtr<JobBag> JobBag::Open(const URI& uri, uint32_t flags, std::string* why) {
  const auto fail = [why](std::string reason) -> SmartPtr<JobBag> {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  try {
    SmartPtr<JobBagImpl> jobBag = MakeSmart<JobBagImpl>();
    URI target = uri;
    TqFile local;
    if ((flags & kOpenFromCache) && FindOpenJobBagInCache(uri, &local)) {
      if (!URI::FromFile(local, target)) return fail("The exploded copy's folder has no URI");
      jobBag->local_folder_ = local;
    }
    std::string packageWhy;
    if (SmartPtr<JobBagPackageImpl> package = OpenJobBagPackage(target, GetDefaultManifestPath(), &packageWhy)) {
      jobBag->base_ = target;
      jobBag->package_ = package;
      SmartPtr<InputStream> manifest = package->OpenInputStream(GetDefaultManifestPath());
      // A package without a manifest opens as an invalid, empty job bag.
      jobBag->valid_ = static_cast<bool>(manifest);
      if (manifest && !ReadManifest(manifest.Get(), *jobBag)) return fail("The package's manifest does not read");
      jobBag->location_ = uri;
      jobBag->location_kind_ = kLocationPackage;
      return jobBag;
    }
    // Not a package: the URI names a manifest file.
    jobBag->local_folder_.reset();
    URI parent;
    if (!(flags & kOpenAsPackage) && uri.GetParent(parent)) {
      jobBag->base_ = parent;
      jobBag->package_ = OpenJobBagPackage(parent, ManifestPathOf(uri));
    }
    jobBag->valid_ = true;
    SmartPtr<InputStream> manifest = CreateInputStreamForURI(uri);
    if (!manifest) return fail(packageWhy.empty() ? "The file does not open for reading" : packageWhy);
    if (!ReadManifest(manifest.Get(), *jobBag)) {
      // A file that is neither: the package reader tells more than the XML parser.
      return fail(packageWhy.empty() ? "The manifest does not read" : packageWhy);
    }
    jobBag->location_ = uri;
    jobBag->location_kind_ = kLocationManifest;
    return jobBag;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

SmartPtr<JobBag> JobBag::Create(const URI& uri, uint32_t flags) {
  try {
    SmartPtr<JobBagImpl> jobBag = JobBagImpl::CreateEmpty();
    Result result;
    if (flags & kCreateUcf) {
      result = CreateUcf(*jobBag, uri, TqString());
    } else {
      result = CreateManifestFile(*jobBag, uri);
    }
    if (result.Failed()) return nullptr;
    jobBag->location_ = uri;
    URI parent;
    if (flags & kCreateUcf) {
      jobBag->base_ = uri;
      jobBag->single_file_ = true;
      // Held as opening the file would hold it: a caller must not see a
      // new package as anything else until it is reopened.
      if (SmartPtr<JobBagPackageImpl> package = OpenJobBagPackage(uri, GetDefaultManifestPath())) {
        jobBag->package_ = package;
        jobBag->location_kind_ = kLocationPackage;
      }
    } else if (!(flags & kCreateNoPackage) && uri.GetParent(parent)) {
      jobBag->base_ = parent;
      jobBag->package_ = OpenJobBagPackage(parent, ManifestPathOf(uri));
    }
    return jobBag;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace zeblib
