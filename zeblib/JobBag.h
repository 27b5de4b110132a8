// JobBag: a layout document's assets, open actions and role, described by a
// manifest that lives beside or inside a package.
//
// Every change is written through at once: the manifest is rewritten in the
// job bag's storage and asset files are copied into or removed from its
// package. A change that cannot be written is undone in memory, and the
// result says why. A job bag kept in a single package file (UCF) cannot be
// changed in place: every change is refused with kResultFailed.
//
// Asset texts are either absolute URI texts (assets outside the job bag) or
// "/"-separated paths relative to the job bag (assets inside it).
//
// Job bags are reference-counted; Open, Create and CopyTo hand the caller the
// object's single reference. One thread uses a job bag at a time.
#ifndef ZEBLIB_JOBBAG_H_
#define ZEBLIB_JOBBAG_H_

#include <cstdint>
#include <string>

#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqString.h"
#include "zeblib/JobBagPackage.h"
#include "zeblib/OpenAction.h"
#include "zeblib/RefCountedObject.h"
#include "zeblib/Result.h"
#include "zeblib/SmartPtr.h"
#include "zeblib/URI.h"

namespace zeblib {

// Open flags.
// A URI that is not itself a package is read as a manifest that stands alone:
// the folder that holds it is not opened as its package.
inline constexpr uint32_t kOpenAsPackage = 1;
// Open the exploded local copy when the cache of open job bags knows the URI.
inline constexpr uint32_t kOpenFromCache = 2;

// Create flags.
// A new single-file package at the URI.
inline constexpr uint32_t kCreateUcf = 1;
// Only the manifest file; no package around it.
inline constexpr uint32_t kCreateNoPackage = 2;

// Where the location of a job bag points (GetLocation).
inline constexpr uint32_t kLocationManifest = 0;
inline constexpr uint32_t kLocationPackage = 1;

class JobBag : public RefCountedObject {
 public:
  // A job bag opened from `uri`: a package (folder or file) or a manifest
  // file. Null on any failure, a manifest that does not read included; then
  // `why`, when given, tells the user why in words (the package reader's
  // reason when the URI names a file that is no package and no manifest).
  static SmartPtr<JobBag> Open(const URI& uri, uint32_t flags, std::string* why = nullptr);
  // A new, empty job bag at `uri`; whatever is there is replaced. Null on failure.
  static SmartPtr<JobBag> Create(const URI& uri, uint32_t flags);

  // False only for a job bag opened from a package that holds no manifest.
  virtual bool IsValid() const = 0;
  virtual SmartPtr<JobBagPackage> GetPackage() const = 0;
  virtual vendra::tqs::TqString GetRole() const = 0;
  virtual Result SetRole(const vendra::tqs::TqString& role) = 0;

  // With `copy`, an absolute asset URI is copied into the package under its
  // file name (made unique among the package's entries) and stored as that
  // name. Without it, an asset inside the job bag is stored relative to it.
  virtual Result AddAsset(const vendra::tqs::TqString& id, const vendra::tqs::TqString& asset, bool copy,
                          const vendra::tqs::TqString& userCategory, uint32_t* outIndex) = 0;
  // With `deleteFromPackage`, an asset inside the package loses its entry too.
  virtual Result RemoveAsset(uint32_t index, bool deleteFromPackage) = 0;
  virtual Result RemoveAssetById(const vendra::tqs::TqString& id, bool deleteFromPackage) = 0;
  virtual bool FindAssetById(const vendra::tqs::TqString& id, uint32_t* outIndex) const = 0;
  // Matches asset texts without regard to case, then the reference made
  // relative to the job bag.
  virtual bool FindAssetByReference(const vendra::tqs::TqString& reference, uint32_t* outIndex) const = 0;
  virtual uint32_t GetAssetCount() const = 0;
  virtual bool GetAsset(uint32_t index, vendra::tqs::TqString* id, vendra::tqs::TqString* asset,
                        vendra::tqs::TqString* userCategory) const = 0;
  // Null arguments keep their field; values are stored as given.
  virtual Result SetAsset(uint32_t index, const vendra::tqs::TqString* id, const vendra::tqs::TqString* asset,
                          const vendra::tqs::TqString* userCategory) = 0;

  virtual uint32_t GetOpenActionCount() const = 0;
  // The shared object itself, or null past the end.
  virtual SmartPtr<OpenAction> GetOpenAction(uint32_t index) const = 0;
  virtual Result SetOpenAction(uint32_t index, const SmartPtr<OpenAction>& action) = 0;
  virtual Result AddOpenAction(const SmartPtr<OpenAction>& action) = 0;
  virtual Result RemoveAllOpenActions() = 0;

  // True when the job bag works on an exploded local copy of its package.
  virtual bool GetLocalFolder(vendra::tqs::TqFile* folder) const = 0;
  // The URI of an asset text, and whether it lies inside the job bag.
  virtual Result ResolveAssetURI(const vendra::tqs::TqString& asset, URI* uri, bool* inside) const = 0;
  // A copy sharing the package and the open-action objects. Without a
  // destination it has no storage; with one, its manifest is written there.
  virtual SmartPtr<JobBag> CopyTo(const URI* destination) const = 0;
  virtual bool Contains(const URI& uri, bool* exists) const = 0;
  // Where the job bag was opened or created (for an exploded copy, the
  // package it came from), and what kind of place that is.
  virtual bool GetLocation(URI* uri, uint32_t* kind) const = 0;
};

}  // namespace zeblib

#endif  // ZEBLIB_JOBBAG_H_
