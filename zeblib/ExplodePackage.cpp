#include "zeblib/ExplodePackage.h"

#include "platform/tqs/CoreFileUtils.h"
#include "zeblib/EntryNames.h"
#include "zeblib/ExplodeTargets.h"
#include "zeblib/JobBagImpl.h"
#include "zeblib/Manifest.h"
#include "zeblib/PackageUtils.h"
#include "zeblib/StreamFactories.h"
#include "zeblib/URI.h"

namespace zeblib {

using vendra::tqs::TqFile;
using vendra::tqs::TqPath;
using vendra::tqs::TqString;

namespace {

using vendra::tqs::CoreFileUtils;
using vendra::tqs::kTqPathSlash;
using vendra::tqs::TqTimeAttribute;

struct ExplodeWalk {
  JobBagPackage* package;
  TqFile top;  // stands for the package root; references resolve against it
  DestinationGuard guard;
  JobBag* jobBag;
  ExplodeLocationResolver* locationResolver;
  ExplodeConflictResolver* conflictResolver;
  bool refused = false;  // an entry was skipped because it could not be written safely
};

TqPath Join(const TqPath& folder, const TqPath& name) { return folder.IsEmpty() ? name : folder + name; }

// The reference of an asset written to `target`: relative to the folder that
// stands for the package root, or the target's URI when it lies outside.
bool NewReference(const TqFile& top, const TqFile& target, TqString& reference) {
  URI topURI;
  URI targetURI;
  if (!URI::FromFile(target, targetURI)) return false;
  TqPath relative;
  if (URI::FromFile(top, topURI) && topURI.GetRelativePath(targetURI, &relative) && relative.Size() > 0) {
    reference = relative.GetPath(kTqPathSlash);
  } else {
    targetURI.ToString(reference);
  }
  return true;
}

// Writes the entry's data at `target` whole or not at all, so that a copy cut
// short (damaged data, a full disk) leaves no damaged file under the entry's
// name. A new file is written in place and removed again when it cannot be
// finished; a file that is replaced is written beside it first and renamed
// over it, so it stays as it was on failure.
Result CopyEntryToFile(JobBagPackage* package, const TqPath& entry, const TqFile& target) {
  // The entry first: a read that cannot start must not touch the target.
  SmartPtr<InputStream> input = package->OpenInputStream(entry);
  if (!input) return kResultNoStream;
  if (!target.HasParentPath() || !TqFile(target.GetParentPath()).MakeDirectory(true)) return kResultNoStream;
  const bool replacing = target.Exists();
  TqFile written = target;
  if (replacing && !CoreFileUtils::CreateTempFileBeside(target, written)) return kResultNoStream;
  Result result = kResultNoStream;
  bool opened = false;
  if (SmartPtr<OutputStream> output = OpenFileForWritingNoFollow(written)) {
    opened = true;
    result = CopyStream(input.Get(), output.Get(), kFileCopyBlockSize);
  }  // the file is closed here
  if (result.IsOk() && replacing &&
      !CoreFileUtils::MoveIntoPlace(written, target, vendra::tqs::TqNewFileMode::kUmask)) {
    result = kResultIOError;
  }
  if (result.Failed() && (opened || replacing)) static_cast<void>(written.Delete());  // best effort
  return result;
}

Result ExplodeLevel(ExplodeWalk& walk, const TqFile& dest, const TqPath& folder);

Result ExplodeFile(ExplodeWalk& walk, const TqPath& entry, TqFile target, bool shadowLevel) {
  TqString id;
  uint32_t index = 0;
  bool isAsset = walk.jobBag && walk.jobBag->FindAssetByReference(entry.GetPath(kTqPathSlash), &index) &&
                 walk.jobBag->GetAsset(index, &id, nullptr, nullptr);
  bool moved = false;
  bool chosen = false;  // the target is the caller's choice, not one joined from the entry name
  if (walk.locationResolver) {
    TqFile out;
    int32_t answer = walk.locationResolver->ResolveLocation(id, entry, target, out);
    if (answer == kExplodeLocationSkip) return kResultOk;
    if (answer == kExplodeLocationUse) {
      target = out;
      moved = chosen = true;
    }
  }
  EntryInfo info;
  // An entry whose time or codes do not read is still written, with what did.
  static_cast<void>(walk.package->GetEntryInfo(entry, &info));
  if (walk.conflictResolver && target.Exists()) {
    TqFile out;
    int32_t answer =
        walk.conflictResolver->ResolveConflict(id, entry, info.time, target, GetFileModificationTime(target), out);
    if (answer == kConflictStop) return kResultCancelled;
    if (answer == kConflictUseFile) {
      target = out;
      chosen = true;
    } else if (answer != kConflictOverwrite) {
      return kResultOk;
    }
  }
  // A target of the caller's choosing may lie anywhere, but is still never
  // written through a link.
  bool admitted = chosen ? DestinationGuard::IsPlainFileOrMissing(target) : walk.guard.AdmitsFile(target);
  if (!admitted) {
    walk.refused = true;
    return kResultOk;
  }
  if (Result copied = CopyEntryToFile(walk.package, entry, target); copied.Failed()) return copied;
  // Time 0 means unknown; stamping it would date the file 1601.
  if (info.time != 0) target.SetAttribute(TqTimeAttribute::kModified, info.time);
  target.SetAttributes(info.creator, info.type);
  if (!moved || !isAsset || shadowLevel) return kResultOk;
  TqString reference;
  if (!NewReference(walk.top, target, reference)) return kResultCannotResolve;
  return walk.jobBag->SetAsset(index, nullptr, &reference, nullptr);
}

Result ExplodeLevel(ExplodeWalk& walk, const TqFile& dest, const TqPath& folder) {
  if (!folder.IsEmpty() && !walk.guard.AdmitsFolder(dest)) {
    walk.refused = true;
    return kResultOk;
  }
  if (!dest.MakeDirectory(true)) return kResultFailed;
  bool shadowLevel = IsManifestOrShadowEntry(walk.package, folder);
  uint32_t count = walk.package->GetChildCount(folder);
  for (uint32_t i = 0; i < count; ++i) {
    TqPath name = walk.package->GetChildName(i, folder);
    if (!IsSafeEntryName(name)) {
      walk.refused = true;
      continue;
    }
    TqPath entry = Join(folder, name);
    TqFile target(dest.GetPath() + name);
    Result result;
    if (walk.package->HasChildren(entry)) {
      result = ExplodeLevel(walk, target, entry);
    } else if (!IsDefaultManifestPath(name)) {
      result = ExplodeFile(walk, entry, target, shadowLevel);
    }
    if (result.Failed()) return result;
  }
  return kResultOk;
}

struct CopyWalk {
  JobBagPackage* source;
  TqPath skip;
  PackageUpdater* dest;
  PathSetNoCase* used;
  const TqFile* destFolder;
  DestinationGuard guard;
  bool refused = false;
  EntryNameSet copied{};
};

Result CopyFile(CopyWalk& walk, const TqPath& entry) {
  // Two names that differ only in case would leave one entry that both
  // lookups find.
  if (!walk.copied.Add(entry)) return kResultInvalidArgument;
  EntryInfo info;
  if (walk.source->GetEntryInfo(entry, &info).Failed()) info.time = 0;
  SmartPtr<InputStream> input = walk.source->OpenInputStream(entry);
  if (!input) return kResultNoStream;
  Result copied;
  {
    SmartPtr<OutputStream> output = walk.dest->OpenOutputStream(entry, true, &info);
    if (!output) return kResultNoStream;
    copied = CopyStream(input.Get(), output.Get(), kFileCopyBlockSize);
  }  // closed before a failed entry is taken out again
  if (copied.Failed()) {
    // Damage is found as the entry's last bytes are read: a folder would keep
    // what came before under the entry's name.
    static_cast<void>(walk.dest->RemoveEntry(entry));  // best effort; the copy fails anyway
    return copied;
  }
  if (walk.used) walk.used->insert(entry);
  return kResultOk;
}

Result CopyLevel(CopyWalk& walk, const TqPath& folder) {
  uint32_t count = walk.source->GetChildCount(folder);
  for (uint32_t i = 0; i < count; ++i) {
    TqPath name = walk.source->GetChildName(i, folder);
    if (walk.destFolder && !IsSafeEntryName(name)) {
      walk.refused = true;
      continue;
    }
    TqPath entry = Join(folder, name);
    Result result;
    if (walk.source->HasChildren(entry)) {
      result = CopyLevel(walk, entry);
    } else if (CompareNoCase(entry.GetPath(kTqPathSlash), walk.skip.GetPath(kTqPathSlash)) == 0) {
      continue;  // the tree finds the manifest in any case, so it is skipped in any case
    } else if (walk.destFolder && !walk.guard.AdmitsFile(TqFile(walk.destFolder->GetPath() + entry))) {
      walk.refused = true;
    } else {
      result = CopyFile(walk, entry);  // both streams are released before the next entry
    }
    if (result.Failed()) return result;
  }
  return kResultOk;
}

}  // namespace

Result ExplodePackage(JobBagPackage* package, const TqFile& dest, ExplodeLocationResolver* locationResolver,
                      ExplodeConflictResolver* conflictResolver) {
  if (!package) return kResultFailed;
  // The exploded job bag stays in memory until every entry is whole: only
  // then does its manifest make the folder a job bag.
  SmartPtr<JobBagImpl> exploded;
  if (SmartPtr<InputStream> manifest = package->OpenInputStream(GetDefaultManifestPath())) {
    exploded = JobBagImpl::FromManifestStream(manifest.Get());
  }
  if (!exploded) exploded = JobBagImpl::CreateEmpty();
  TqFile manifestFile(dest.GetPath() + GetDefaultManifestPath());
  URI uri;
  if (!exploded || !URI::FromFile(manifestFile, uri) || !DestinationGuard::IsPlainFileOrMissing(manifestFile)) {
    return kResultFailed;
  }
  Result result =
      ExplodePackageEntries(package, dest, TqPath(), exploded.Get(), locationResolver, conflictResolver);
  if (result.Failed()) return result;
  // Entries whose names the tree left out are missing from the folder.
  if (package->LeavesEntriesOut()) return kResultFailed;
  // Whole or not at all. Written directly, not through CopyTo, which would
  // open the folder just written as a package and list every file again.
  return WriteManifestFile(*exploded, manifestFile, true).IsOk() ? kResultOk : kResultFailed;
}

Result ExplodePackageEntries(JobBagPackage* package, const TqFile& dest, const TqPath& folder, JobBag* jobBag,
                             ExplodeLocationResolver* locationResolver, ExplodeConflictResolver* conflictResolver) {
  if (!package) return kResultFailed;
  TqPath top = dest.GetPath();
  if (folder.Size() > 0 && folder.Size() <= top.Size()) top = top.Subpath(0, top.Size() - folder.Size());
  ExplodeWalk walk{package, TqFile(top), DestinationGuard(TqFile(top)), jobBag, locationResolver, conflictResolver};
  if (!walk.top.MakeDirectory(true)) return kResultFailed;
  walk.guard.Resolve();
  Result result = ExplodeLevel(walk, dest, folder);
  return result.IsOk() && walk.refused ? kResultFailed : result;
}

bool IsManifestOrShadowEntry(JobBagPackage* package, const TqPath& path) {
  if (path == GetDefaultManifestPath()) return true;
  if (path.IsEmpty() || !package) return false;
  TqString last = path.GetComponent(path.Size() - 1).Get();
  if (last.GetChar(0) != u'_' || path.Size() < 2) return false;
  TqPath shadowed = path.GetParent();
  shadowed.Append(vendra::tqs::TqPathComponent(last.Substring(1)));
  return package->Exists(shadowed);
}

Result CopyPackage(JobBagPackage* source, const TqPath& skip, PackageUpdater* dest, PathSetNoCase* used,
                   const TqFile* destFolder) {
  return CopyPackageEntries(source, TqPath(), skip.IsEmpty() ? GetDefaultManifestPath() : skip, dest, used,
                            destFolder);
}

Result CopyPackageEntries(JobBagPackage* source, const TqPath& folder, const TqPath& skip, PackageUpdater* dest,
                          PathSetNoCase* used, const TqFile* destFolder) {
  if (!source || !dest) return kResultFailed;
  if (source->GetNameClash().Size() != 0) return kResultInvalidArgument;
  // Entries the tree left out would be missing from the copy.
  if (source->LeavesEntriesOut()) return kResultFailed;
  CopyWalk walk{source, skip, dest, used, destFolder, DestinationGuard(destFolder ? *destFolder : TqFile())};
  if (destFolder) {
    destFolder->MakeDirectory(true);
    walk.guard.Resolve();
  }
  Result result = CopyLevel(walk, folder);
  return result.IsOk() && walk.refused ? kResultFailed : result;
}

}  // namespace zeblib
