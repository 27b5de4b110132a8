// JobBagImpl: the library's one job bag (JobBag.h).
//
// Storage: a job bag has storage when it has a location or a base; only then
// is anything written. The manifest goes, the first that applies, to the
// local (exploded) folder, to the location when that names a manifest file,
// or into the package during an update.
//
// Each change is applied in memory, guarded, written, and the guard committed
// only once the write that makes it durable (the manifest, the package
// commit) has succeeded.
#ifndef ZEBLIB_JOBBAGIMPL_H_
#define ZEBLIB_JOBBAGIMPL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "zeblib/AssetReferenceIndex.h"
#include "zeblib/JobBag.h"

namespace zeblib {

class ManifestHandler;

class JobBagImpl : public JobBag {
 public:
  struct Entry {
    vendra::tqs::TqString id;
    vendra::tqs::TqString asset;
    vendra::tqs::TqString userCategory;
  };

  // A valid job bag with nothing in it and no storage (for the exporter).
  static SmartPtr<JobBagImpl> CreateEmpty();
  // A valid job bag without storage filled from a manifest; null when the
  // manifest does not read.
  static SmartPtr<JobBagImpl> FromManifestStream(InputStream* stream);

  bool IsValid() const override { return valid_; }
  SmartPtr<JobBagPackage> GetPackage() const override { return package_; }
  vendra::tqs::TqString GetRole() const override { return role_; }
  Result SetRole(const vendra::tqs::TqString& role) override;

  Result AddAsset(const vendra::tqs::TqString& id, const vendra::tqs::TqString& asset, bool copy,
                  const vendra::tqs::TqString& userCategory, uint32_t* outIndex) override;
  Result RemoveAsset(uint32_t index, bool deleteFromPackage) override;
  Result RemoveAssetById(const vendra::tqs::TqString& id, bool deleteFromPackage) override;
  bool FindAssetById(const vendra::tqs::TqString& id, uint32_t* outIndex) const override;
  bool FindAssetByReference(const vendra::tqs::TqString& reference, uint32_t* outIndex) const override;
  uint32_t GetAssetCount() const override { return static_cast<uint32_t>(entries_.size()); }
  bool GetAsset(uint32_t index, vendra::tqs::TqString* id, vendra::tqs::TqString* asset,
                vendra::tqs::TqString* userCategory) const override;
  Result SetAsset(uint32_t index, const vendra::tqs::TqString* id, const vendra::tqs::TqString* asset,
                  const vendra::tqs::TqString* userCategory) override;

  uint32_t GetOpenActionCount() const override {
    return static_cast<uint32_t>(open_actions_.size());
  }
  SmartPtr<OpenAction> GetOpenAction(uint32_t index) const override;
  Result SetOpenAction(uint32_t index, const SmartPtr<OpenAction>& action) override;
  Result AddOpenAction(const SmartPtr<OpenAction>& action) override;
  Result RemoveAllOpenActions() override;

  bool GetLocalFolder(vendra::tqs::TqFile* folder) const override;
  Result ResolveAssetURI(const vendra::tqs::TqString& asset, URI* uri, bool* inside) const override;
  SmartPtr<JobBag> CopyTo(const URI* destination) const override;
  bool Contains(const URI& uri, bool* exists) const override;
  bool GetLocation(URI* uri, uint32_t* kind) const override;

  // Writes the manifest to the job bag's storage, inside an update of its
  // package when it has one. kResultOk without storage.
  Result SaveManifest();

 private:
  friend class ManifestHandler;
  friend class JobBag;

  // Every change that removes or moves list entries, or takes one back, drops
  // the indexes; they are built again on their next use.
  void ForgetIndexes() {
    reference_index_.reset();
    id_index_.reset();
  }
  // Appends an entry and keeps the indexes in step, so that adding assets one
  // by one checks each id against the others in constant time.
  void AppendEntry(Entry entry);
  // The index of the asset texts, built when it is not in step.
  const AssetReferenceIndex& ReferenceIndex() const;
  bool HasStorage() const { return location_.has_value() || base_.has_value(); }
  // Writes the manifest where it goes (see the file comment).
  Result WriteManifestOut();
  // AddAsset to a job bag with a package and storage: the entry's text is
  // worked out, its data copied in when asked, and the manifest written.
  Result AddPackageAsset(Entry entry, bool copy);
  // The stored text of an asset being added to a job bag with a package and
  // storage, and whether its data is to be copied in.
  Result PrepareAddedAsset(const vendra::tqs::TqString& asset, bool* copy, vendra::tqs::TqString* stored,
                           URI* source) const;
  // A root entry name for `name` that no entry of the package and no asset
  // text uses yet, without regard to case.
  vendra::tqs::TqString UniqueRootEntryName(const vendra::tqs::TqPathComponent& name) const;
  bool IsRootNameTaken(const vendra::tqs::TqString& name) const;
  Result CopyAssetIntoPackage(InputStream* input, const URI& source, const vendra::tqs::TqPath& entry);
  // The manifest write and, with `deleteFromPackage`, the entry removal of
  // RemoveAsset. `manifestWritten` tells whether the manifest was rewritten.
  Result WriteRemoval(const vendra::tqs::TqString& asset, bool deleteFromPackage, bool* manifestWritten);
  // ResolveAssetURI, also giving the package entry path of an inside asset.
  Result ResolveAsset(const vendra::tqs::TqString& asset, URI* uri, bool* inside, vendra::tqs::TqPath* entry) const;
  // Whether `uri` lies inside `folder`, with its relative path.
  static bool LiesInside(const URI& folder, const URI& uri, vendra::tqs::TqPath* relative);

  bool valid_ = false;
  std::optional<URI> location_;
  std::optional<URI> base_;
  uint32_t location_kind_ = kLocationManifest;
  std::optional<vendra::tqs::TqFile> local_folder_;
  SmartPtr<JobBagPackage> package_;
  std::vector<Entry> entries_;
  // FindAssetByReference's index of entries_, while it is in step.
  mutable std::optional<AssetReferenceIndex> reference_index_;
  // FindAssetById's index of entries_, while it is in step: each id's first
  // position.
  mutable std::optional<std::unordered_map<std::u16string, uint32_t>> id_index_;
  std::vector<SmartPtr<OpenAction>> open_actions_;
  vendra::tqs::TqString role_;
  // A job bag created as a single package file: it has no updater, and its
  // location is the package itself, so no change may be written there.
  bool single_file_ = false;
};

}  // namespace zeblib

#endif  // ZEBLIB_JOBBAGIMPL_H_
