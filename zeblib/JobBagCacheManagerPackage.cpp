// ExplodeForEdit and Package: moving a job bag between its package and an
// exploded folder.
//
// Package never loses the edited folder: the finished package is moved into
// place first, and only then is the exploded copy forgotten and, when asked,
// deleted. A temporary package file is removed on every path that fails.
#include <memory>
#include <string>

#include "platform/tqs/CoreFileUtils.h"
#include "zeblib/EntryNames.h"
#include "zeblib/ExplodePackage.h"
#include "zeblib/ExplodeTargets.h"
#include "zeblib/JobBag.h"
#include "zeblib/JobBagCacheManagerImpl.h"
#include "zeblib/Manifest.h"
#include "zeblib/PackageFactories.h"
#include "zeblib/PackageUtils.h"
#include "zeblib/RollbackGuard.h"
#include "zeblib/StreamFactories.h"

namespace zeblib {

using vendra::tqs::TqFile;
using vendra::tqs::TqPath;
using vendra::tqs::TqString;

namespace {

using vendra::tqs::CoreFileUtils;
using vendra::tqs::kTqPathSlash;
using vendra::tqs::TqPathComponent;

// A resolver that keeps answering with unusable paths is asked no more often.
constexpr int kMaxResolverQuestions = 1000;

// The folder whose files the job bag's package reads, when it is a folder.
bool SourceFolder(JobBag* jobBag, TqFile& folder) {
  SmartPtr<JobBagPackage> package = jobBag->GetPackage();
  if (!package || package->IsUcf()) return false;
  if (jobBag->GetLocalFolder(&folder)) return true;
  URI location;
  uint32_t kind = kLocationManifest;
  if (!jobBag->GetLocation(&location, &kind)) return false;
  URI base = location;
  if (kind == kLocationManifest && !location.GetParent(base)) return false;
  return base.ToFile(folder);
}

// Reading and writing the same files would truncate them.
bool OverlapsSource(JobBag* jobBag, const TqFile& dest) {
  TqFile source;
  if (!SourceFolder(jobBag, source)) return false;
  return IsFileInFolder(source, dest, nullptr) || IsFileInFolder(dest, source, nullptr);
}

bool IsRegularFile(const TqFile& file) {
  bool folder = true;
  return file.Exists() && file.GetAttribute(vendra::tqs::TqBoolAttribute::kFolder, folder) && !folder &&
         DestinationGuard::IsPlainFileOrMissing(file);
}

TqPath ExternalPath(const TqString& name) {
  TqPath path(TqString("external"), kTqPathSlash);
  path.Append(TqPathComponent(name));
  return path;
}

// "external/<name>", made unique without regard to case, then offered to the
// resolver; answers that are empty, in use or could leave the package are
// asked again. A folder "External" already in the package is joined under
// its own spelling: beside it, "external" would be a second folder that
// lookups cannot tell from it.
TqPath ChooseEntryPath(const TqFile& file, const TqString& id, const URI& asset, PathSetNoCase& used,
                       EntryNameSet& names, PackageLocationResolver* resolver) {
  TqPathComponent name = file.GetName();
  TqPath proposal = names.SpelledAsTaken(ExternalPath(name.Get()));
  for (int counter = 2; used.count(proposal) != 0 || names.ClashOf(proposal).Size() != 0; ++counter) {
    proposal = names.SpelledAsTaken(ExternalPath(NumberedName(name, counter)));
  }
  int32_t status = kPackageLocationFirst;
  for (int asked = 0; resolver && asked < kMaxResolverQuestions; ++asked) {
    TqPath out;
    if (!resolver->ResolveLocation(status, id, asset, proposal, out)) break;
    if (out.IsEmpty()) {
      status = kPackageLocationEmpty;
    } else if (used.count(out) != 0 || names.ClashOf(out).Size() != 0 || IsDefaultManifestPath(out) ||
               !IsSafeEntryPath(out) || !IsValidPackagePath(out)) {
      status = kPackageLocationInUse;
    } else {
      proposal = out;
      break;
    }
  }
  used.insert(proposal);
  static_cast<void>(names.Add(proposal));  // free of clashes: checked above
  return proposal;
}

struct PackageWalk {
  JobBag* jobBag;
  SmartPtr<JobBagPackage> package;
  PackageWriter* writer;
  const TqFile* destFolder;  // set when the package is written into a folder
  PackageLocationResolver* resolver;
  PathSetNoCase used;
  EntryNameSet names;     // `used` with the folders' spellings, for the collected names
  SmartPtr<JobBag> copy;  // made on the first collected asset; its manifest is written
  DestinationGuard guard{TqFile()};
};

Result CollectAsset(PackageWalk& walk, uint32_t index) {
  TqString id;
  TqString asset;
  if (!walk.jobBag->GetAsset(index, &id, &asset, nullptr)) return kResultItemNotFound;
  URI uri;
  bool inside = false;
  if (Result resolved = walk.jobBag->ResolveAssetURI(asset, &uri, &inside); resolved.Failed()) return resolved;
  if (inside && walk.package) return kResultOk;  // copied with the package
  TqFile file;
  if (!uri.ToFile(file)) return kResultFailed;
  // Only plain files: a device or a FIFO named by a job bag from outside
  // would never end, and a link could lead anywhere.
  if (!IsRegularFile(file)) return kResultIOError;
  if (!walk.copy && !(walk.copy = walk.jobBag->CopyTo(nullptr))) return kResultFailed;
  TqPath entry = ChooseEntryPath(file, id, uri, walk.used, walk.names, walk.resolver);
  if (walk.destFolder && !walk.guard.AdmitsFile(TqFile(walk.destFolder->GetPath() + entry))) return kResultFailed;
  if (Result removed = walk.copy->RemoveAssetById(id, false); removed.Failed()) return removed;
  if (Result added = walk.copy->AddAsset(id, entry.GetPath(kTqPathSlash), false, TqString(), nullptr);
      added.Failed()) {
    return added;
  }
  EntryInfo info;
  info.time = GetFileModificationTime(uri);
  if (!GetMacTypeAndCreator(uri, info.type, info.creator)) info.type = info.creator = 0;
  SmartPtr<OutputStream> output = walk.writer->OpenOutputStream(entry, true, &info);
  if (!output) return kResultFailed;
  SmartPtr<InputStream> input = CreateInputStreamForURI(uri);
  if (!input) return kResultIOError;
  return CopyStream(input.Get(), output.Get(), kFileCopyBlockSize);
}

// Everything that goes into the package, ending with the manifest and the commit.
Result WritePackage(PackageWalk& walk, const PackageOptions& options) {
  if (walk.package) {
    Result copied = CopyPackage(walk.package.Get(), walk.package->GetManifestPath(), walk.writer,
                                options.collectExternalAssets ? &walk.used : nullptr, walk.destFolder);
    if (copied.Failed()) return copied;
  }
  if (options.collectExternalAssets) {
    for (const TqPath& copied : walk.used) static_cast<void>(walk.names.Add(copied));
    if (walk.destFolder) {
      walk.destFolder->MakeDirectory(true);
      walk.guard = DestinationGuard(*walk.destFolder);
      walk.guard.Resolve();
    }
    for (uint32_t i = 0; i < walk.jobBag->GetAssetCount(); ++i) {
      if (Result collected = CollectAsset(walk, i); collected.Failed()) return collected;
    }
  }
  Result written;
  {
    SmartPtr<OutputStream> stream = walk.writer->OpenOutputStream(GetDefaultManifestPath(), false, nullptr);
    if (!stream) return kResultNoStream;
    written = WriteManifest(walk.copy ? walk.copy.Get() : walk.jobBag, stream.Get());
  }
  return written.Failed() ? written : walk.writer->Commit();
}

bool IsHomeOrRoot(const TqFile& folder) {
  TqPath absolute = CoreFileUtils::AbsolutePath(folder);
  if (absolute.Size() == 0) return true;
  return CoreFileUtils::PathsEquivalent(folder, CoreFileUtils::UserHomeFolder(), true);
}

}  // namespace

Result JobBagCacheManagerImpl::ExplodeForEdit(JobBag* jobBag, const TqFile& destFolder, SmartPtr<JobBag>* out,
                                              ExplodeLocationResolver* locationResolver,
                                              ExplodeConflictResolver* conflictResolver, bool registerCopy) {
  if (out) out->Reset();
  URI location;
  if (!jobBag || !jobBag->GetLocation(&location, nullptr)) return kResultFailed;
  if (FindOpenJobBag(location, nullptr)) {
    if (out) *out = JobBag::Open(location, kOpenFromCache);
    return kResultOk;
  }
  SmartPtr<JobBagPackage> package = jobBag->GetPackage();
  if (!package) return kResultOk;
  if (OverlapsSource(jobBag, destFolder)) return kResultInvalidArgument;
  if (Result exploded = ExplodePackage(package.Get(), destFolder, locationResolver, conflictResolver);
      exploded.Failed()) {
    return exploded;
  }
  if (registerCopy) {
    if (Result added = AddOpenJobBag(location, destFolder); added.Failed()) return added;
  }
  if (!out) return kResultOk;
  URI manifest;
  if (registerCopy) {
    *out = JobBag::Open(location, kOpenFromCache);
  } else if (URI::FromFile(TqFile(destFolder.GetPath() + GetDefaultManifestPath()), manifest)) {
    *out = JobBag::Open(manifest, 0);
  }
  return kResultOk;
}

PackageWriter* JobBagCacheManagerImpl::CreateFilePackageWriter() { return CreateUcfPackageWriter(); }

Result JobBagCacheManagerImpl::Package(JobBag* jobBag, const URI& destination, const PackageOptions& options,
                                       PackageLocationResolver* resolver) {
  if (!jobBag) return kResultFailed;
  std::unique_ptr<PackageWriter> writer;
  URI target;
  TqFile tempFile;
  TqFile destFolder;
  RollbackGuard removeTemp;
  if (options.ucf) {
    writer.reset(CreateFilePackageWriter());
    if (!writer || !CreateTempFile(tempFile)) return kResultFailed;
    removeTemp.Arm([&tempFile] { tempFile.Delete(); });
    if (!URI::FromFile(tempFile, target)) return kResultCannotResolve;
  } else {
    writer.reset(CreateDirectoryPackageWriter());
    target = destination;
    if (!writer || !destination.ToFile(destFolder)) return kResultFailed;
    if (OverlapsSource(jobBag, destFolder)) return kResultInvalidArgument;
  }
  if (Result created = writer->Create(target, options.mimeType); created.Failed()) return created;
  PackageWalk walk{jobBag, jobBag->GetPackage(), writer.get(), options.ucf ? nullptr : &destFolder, resolver, {}, {}, {}};
  Result written = WritePackage(walk, options);
  writer.reset();
  if (written.Failed()) return written;
  if (options.ucf) {
    // The package lands with the permissions a new file gets (or those of
    // the file it replaces), not the private ones of its temporary file.
    if (MoveTempFileIntoPlace(target, destination).Failed()) return kResultFailed;
    removeTemp.Commit();
  }
  return FinishPackage(jobBag, destination, options);
}

Result JobBagCacheManagerImpl::FinishPackage(JobBag* jobBag, const URI& destination, const PackageOptions& options) {
  URI location;
  if (!options.forgetOpenJobBag || !jobBag->GetLocation(&location, nullptr)) return kResultOk;
  TqFile local;
  bool hasLocal = jobBag->GetLocalFolder(&local);
  TqFile registered;
  // Not registered: there is nothing to forget, and that is no failure.
  bool isRegistered = FindOpenJobBag(location, &registered);
  if (isRegistered) {
    if (Result removed = RemoveOpenJobBag(location); removed.Failed()) return removed;
  }
  if (!options.deleteLocalFolder || !hasLocal) return kResultOk;
  return DeleteExplodedFolder(local, isRegistered ? &registered : nullptr, destination, location);
}

// The folder came from the cache file, which anyone with the user's rights
// can edit: delete only the registered explode target, never a folder that
// holds the new package or the package it was exploded from, nor the home
// folder or the root.
Result JobBagCacheManagerImpl::DeleteExplodedFolder(const TqFile& folder, const TqFile* registered,
                                                    const URI& destination, const URI& location) {
  if (!registered || !CoreFileUtils::PathsEquivalent(folder, *registered, true)) return kResultFailed;
  for (const URI* kept : {&destination, &location}) {
    TqFile file;
    if (kept->ToFile(file) && (IsFileInFolder(folder, file, nullptr) || IsFileInFolder(file, folder, nullptr))) {
      return kResultFailed;
    }
  }
  if (IsHomeOrRoot(folder)) return kResultFailed;
  return CoreFileUtils::DeleteDirectory(folder, true) ? kResultOk : kResultFailed;
}

}  // namespace zeblib
