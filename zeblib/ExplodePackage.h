// The two walks over a job-bag package: exploding it into a folder, with
// resolvers that steer where each entry goes, and copying its entries into a
// package writer.
//
// Both stop at the first entry that fails and return its Result; what was
// written before stays, but an entry that fails (damaged data, a full disk)
// leaves no file under its name, and an exploded folder gets its manifest
// only once every other entry is whole: a failed explode never leaves a
// folder that opens as a job bag. Entry names are outside input: a name that
// could leave the destination folder, or a target that is a link, is never
// written. Such an entry is skipped, every good entry is still written, and
// the walk then reports kResultFailed; so does an explode of a package whose
// tree left entries out (JobBagPackage::LeavesEntriesOut).
#ifndef ZEBLIB_EXPLODEPACKAGE_H_
#define ZEBLIB_EXPLODEPACKAGE_H_

#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqPath.h"
#include "zeblib/ExplodeResolvers.h"
#include "zeblib/JobBag.h"
#include "zeblib/JobBagPackage.h"
#include "zeblib/PackageOptions.h"
#include "zeblib/PackageUpdater.h"
#include "zeblib/Result.h"

namespace zeblib {

// Explodes every file entry but the manifest below `dest`, then writes the
// package's manifest (or a new, empty one when it does not read), with the
// references of moved assets changed, as dest/Manifest.fvjb. No manifest is
// written when anything fails: kResultCancelled when the conflict resolver
// says stop. Folders whose names differ only in case explode into one; of
// two files whose names do, the tree lists the first, so the explode fails
// once it has written the rest.
Result ExplodePackage(JobBagPackage* package, const vendra::tqs::TqFile& dest,
                      ExplodeLocationResolver* locationResolver, ExplodeConflictResolver* conflictResolver);

// Explodes the entries below `folder` (empty for the root) into `dest`, which
// stands for that folder. An asset that a location resolver moves gets its
// reference in `jobBag` (when given) changed to the new place, relative to
// the folder that stands for the package root when it lies inside it.
Result ExplodePackageEntries(JobBagPackage* package, const vendra::tqs::TqFile& dest, const vendra::tqs::TqPath& folder,
                             JobBag* jobBag, ExplodeLocationResolver* locationResolver,
                             ExplodeConflictResolver* conflictResolver);

// The manifest, or "_name" beside an entry "name" in the same folder.
bool IsManifestOrShadowEntry(JobBagPackage* package, const vendra::tqs::TqPath& path);

// Copies every file entry except `skip` (in any case; empty: the default manifest path)
// into `dest`, recording the copied paths in `used` when given.
// kResultInvalidArgument for a package holding names that differ only in
// case, which `dest` could not hold apart, and kResultFailed, before
// anything is copied, for one whose tree left entries out. When `dest`
// writes into a folder, give it as `destFolder`: entries that would land on
// a link or outside it are then skipped and reported.
Result CopyPackage(JobBagPackage* source, const vendra::tqs::TqPath& skip, PackageUpdater* dest, PathSetNoCase* used,
                   const vendra::tqs::TqFile* destFolder = nullptr);
Result CopyPackageEntries(JobBagPackage* source, const vendra::tqs::TqPath& folder, const vendra::tqs::TqPath& skip,
                          PackageUpdater* dest, PathSetNoCase* used, const vendra::tqs::TqFile* destFolder = nullptr);

}  // namespace zeblib

#endif  // ZEBLIB_EXPLODEPACKAGE_H_
