#include "zeblib/JobBagImpl.h"

#include <string>
#include <utility>

#include "zeblib/JobBagPackageImpl.h"
#include "zeblib/Manifest.h"
#include "zeblib/PackageUtils.h"
#include "zeblib/RollbackGuard.h"
#include "zeblib/StreamFactories.h"

namespace zeblib {

using vendra::tqs::TqFile;
using vendra::tqs::TqPath;
using vendra::tqs::TqPathComponent;
using vendra::tqs::TqString;

namespace {

using vendra::tqs::kTqPathSlash;

TqPath EntryPath(const TqString& text) { return TqPath(text, kTqPathSlash); }

// A relative asset text that can only name a file inside the job bag: no
// leading "/", no empty, "." or ".." component, no NUL or control character.
bool IsInsideAssetText(const TqString& text) {
  if (text.IsEmpty() || text.GetChar(0) == u'/' || text.IndexOf(u'\0') >= 0) return false;
  for (size_t start = 0;;) {
    int32_t slash = text.IndexOf(u'/', start);
    size_t end = slash < 0 ? text.UTF16Count() : static_cast<size_t>(slash);
    if (end == start) return false;  // an empty component: "a//b" or "a/"
    if (slash < 0) break;
    start = end + 1;
  }
  return IsUsableEntryPath(EntryPath(text));
}

Result CommitIfSaved(JobBagImpl& jobBag, RollbackGuard& guard) {
  Result result = jobBag.SaveManifest();
  if (result.IsOk()) guard.Commit();
  return result;
}

// The manifest's name as the folder spells it: the tree finds it in any
// case, and a second spelling beside it would be a second manifest.
TqPath FolderManifestName(JobBagPackage& package) {
  for (uint32_t i = 0, count = package.GetChildCount(TqPath()); i < count; ++i) {
    TqPath name = package.GetChildName(i, TqPath());
    if (IsDefaultManifestPath(name) && !package.HasChildren(name)) return name;
  }
  return GetDefaultManifestPath();
}

}  // namespace

SmartPtr<JobBagImpl> JobBagImpl::CreateEmpty() {
  SmartPtr<JobBagImpl> jobBag = MakeSmart<JobBagImpl>();
  jobBag->valid_ = true;
  return jobBag;
}

SmartPtr<JobBagImpl> JobBagImpl::FromManifestStream(InputStream* stream) {
  SmartPtr<JobBagImpl> jobBag = CreateEmpty();
  if (!ReadManifest(stream, *jobBag)) return nullptr;
  return jobBag;
}

// --- writing -------------------------------------------------------------

Result JobBagImpl::WriteManifestOut() {
  if (single_file_) return kResultFailed;
  TqFile file;
  if (local_folder_) {
    return WriteManifestFile(*this, TqFile(local_folder_->GetPath() + GetDefaultManifestPath()), false);
  }
  if (location_ && location_kind_ == kLocationManifest) {
    return location_->ToFile(file) ? WriteManifestFile(*this, file, true) : kResultNoStream;
  }
  if (package_ && !package_->IsUcf() && base_ && base_->ToFile(file)) {
    return WriteManifestFile(*this, TqFile(file.GetPath() + FolderManifestName(*package_)), false);
  }
  SmartPtr<OutputStream> stream;
  if (package_) stream = package_->CreateOutputStream(GetDefaultManifestPath(), true, nullptr);
  if (!stream) return kResultNoStream;
  return WriteManifest(this, stream.Get());
}

Result JobBagImpl::SaveManifest() {
  if (!HasStorage()) return kResultOk;
  if (!package_) return WriteManifestOut();
  if (Result begun = package_->BeginUpdate(); begun.Failed()) return begun;
  Result result = WriteManifestOut();
  Result ended = package_->EndUpdate(result.IsOk());
  return result.IsOk() ? ended : result;
}

// --- role and assets -----------------------------------------------------

Result JobBagImpl::SetRole(const TqString& role) {
  if (role == role_) return kResultOk;
  TqString old = std::exchange(role_, role);
  RollbackGuard guard([this, &old] { role_ = old; });
  return CommitIfSaved(*this, guard);
}

Result JobBagImpl::AddAsset(const TqString& id, const TqString& asset, bool copy,
                            const TqString& userCategory, uint32_t* outIndex) {
  if (FindAssetById(id, nullptr)) return kResultDuplicateId;
  Result result;
  if (package_ && HasStorage()) {
    result = AddPackageAsset(Entry{id, asset, userCategory}, copy);
  } else {
    AppendEntry({id, asset, userCategory});
    RollbackGuard guard([this] {
      ForgetIndexes();
      entries_.pop_back();
    });
    if (HasStorage()) result = WriteManifestOut();
    if (result.IsOk()) guard.Commit();
  }
  if (result.IsOk() && outIndex) *outIndex = static_cast<uint32_t>(entries_.size() - 1);
  return result;
}

Result JobBagImpl::AddPackageAsset(Entry entry, bool copy) {
  URI source;
  if (Result prepared = PrepareAddedAsset(entry.asset, &copy, &entry.asset, &source);
      prepared.Failed()) {
    return prepared;
  }
  // The source is opened before anything is written, so a missing source
  // leaves the package untouched.
  SmartPtr<InputStream> input;
  if (copy && !(input = CreateInputStreamForURI(source))) return kResultNoStream;
  if (Result begun = package_->BeginUpdate(); begun.Failed()) return begun;
  const TqPath path = EntryPath(entry.asset);
  AppendEntry(std::move(entry));
  RollbackGuard guard([this] {
    ForgetIndexes();
    entries_.pop_back();
  });
  Result result = copy ? CopyAssetIntoPackage(input.Get(), source, path) : kResultOk;
  if (result.IsOk()) result = WriteManifestOut();
  if (result.Failed()) {
    // The entry name is new, so removing it takes nothing that was there. The
    // failure to report is the one that brought us here.
    if (copy) static_cast<void>(package_->RemoveEntry(path));
    static_cast<void>(package_->EndUpdate(false));
    return result;
  }
  result = package_->EndUpdate(true);
  if (result.IsOk()) guard.Commit();
  return result;
}

Result JobBagImpl::PrepareAddedAsset(const TqString& asset, bool* copy, TqString* stored,
                                     URI* source) const {
  URI uri(asset);
  bool absolute = uri.Validate(nullptr);
  if (*copy && absolute) {
    TqPathComponent name;
    if (!uri.GetName(name)) return kResultCannotResolve;
    *stored = UniqueRootEntryName(name);
    *source = uri;
    return kResultOk;
  }
  if (*copy) {
    // A relative text names an entry that is in the package already.
    *copy = false;
    *stored = asset;
    return package_->Exists(EntryPath(asset)) ? kResultOk : kResultEntryNotFound;
  }
  TqPath relative;
  bool inside = absolute && base_ && LiesInside(*base_, uri, &relative) && !relative.IsEmpty();
  *stored = inside ? relative.GetPath(kTqPathSlash) : asset;
  return kResultOk;
}

TqString JobBagImpl::UniqueRootEntryName(const TqPathComponent& name) const {
  TqString candidate = name.Get();
  for (int counter = 2; IsRootNameTaken(candidate); ++counter) candidate = NumberedName(name, counter);
  return candidate;
}

bool JobBagImpl::IsRootNameTaken(const TqString& name) const {
  TqPath root;
  for (uint32_t i = 0, n = package_->GetChildCount(root); i < n; ++i) {
    if (CompareNoCase(package_->GetChildName(i, root).GetPath(kTqPathSlash), name) == 0) return true;
  }
  if (ReferenceIndex().Find(name, nullptr)) return true;
  return package_->Exists(EntryPath(name));
}

Result JobBagImpl::CopyAssetIntoPackage(InputStream* input, const URI& source,
                                        const TqPath& entry) {
  EntryInfo info;
  info.time = GetFileModificationTime(source);
  uint32_t type = 0;
  uint32_t creator = 0;
  if (GetMacTypeAndCreator(source, type, creator)) {
    info.type = type;
    info.creator = creator;
  }
  SmartPtr<OutputStream> output = package_->CreateOutputStream(entry, true, &info);
  if (!output) return kResultNoStream;
  return CopyStream(input, output.Get(), kFileCopyBlockSize);
}

Result JobBagImpl::RemoveAsset(uint32_t index, bool deleteFromPackage) {
  if (index >= entries_.size()) return kResultItemNotFound;
  Entry removed = entries_[index];
  bool manifestWritten = false;
  Result result;
  {
    ForgetIndexes();
    entries_.erase(entries_.begin() + index);
    RollbackGuard guard([this, index, &removed] {
      ForgetIndexes();
      entries_.insert(entries_.begin() + index, removed);
    });
    result = WriteRemoval(removed.asset, deleteFromPackage, &manifestWritten);
    if (result.IsOk()) guard.Commit();
  }
  // A folder package took the manifest in place: put the entry back on disk
  // too. The removal's failure is the one to report.
  if (result.Failed() && manifestWritten) static_cast<void>(SaveManifest());
  return result;
}

Result JobBagImpl::WriteRemoval(const TqString& asset, bool deleteFromPackage,
                                bool* manifestWritten) {
  if (!HasStorage()) return kResultOk;
  if (!package_) return WriteManifestOut();
  URI uri;
  bool inside = false;
  TqPath entry;
  // An asset text that does not resolve names no entry to delete.
  bool removeFile = deleteFromPackage && ResolveAsset(asset, &uri, &inside, &entry).IsOk() &&
                    inside && !entry.IsEmpty();
  if (removeFile && !package_->Exists(entry)) return kResultFailed;
  if (Result begun = package_->BeginUpdate(); begun.Failed()) return begun;
  // The manifest goes first: a failed write must not leave an asset without its file.
  Result result = WriteManifestOut();
  *manifestWritten = result.IsOk();
  if (result.IsOk() && removeFile) result = package_->RemoveEntry(entry);
  if (result.Failed()) {
    static_cast<void>(package_->EndUpdate(false));  // the failure above is the one to report
    return result;
  }
  return package_->EndUpdate(true);
}

Result JobBagImpl::RemoveAssetById(const TqString& id, bool deleteFromPackage) {
  uint32_t index = 0;
  if (!FindAssetById(id, &index)) return kResultItemNotFound;
  return RemoveAsset(index, deleteFromPackage);
}

void JobBagImpl::AppendEntry(Entry entry) {
  const auto position = static_cast<uint32_t>(entries_.size());
  entries_.push_back(std::move(entry));
  try {
    if (reference_index_) reference_index_->Add(position, entries_.back().asset);
    if (id_index_) id_index_->emplace(entries_.back().id.Units(), position);  // an earlier one stays first
  } catch (...) {
    ForgetIndexes();
    throw;
  }
}

bool JobBagImpl::FindAssetById(const TqString& id, uint32_t* outIndex) const {
  // Built on first use and kept in step by appends: every add checks its id.
  if (!id_index_) {
    id_index_.emplace();
    for (size_t i = 0; i < entries_.size(); ++i) id_index_->emplace(entries_[i].id.Units(), static_cast<uint32_t>(i));
  }
  auto found = id_index_->find(id.Units());
  if (found == id_index_->end()) return false;
  if (outIndex) *outIndex = found->second;
  return true;
}

const AssetReferenceIndex& JobBagImpl::ReferenceIndex() const {
  // Built on first use and kept in step by appends: an explode looks up
  // every entry of the package, and each copied asset is checked against
  // every asset's text.
  if (!reference_index_) {
    reference_index_.emplace();
    for (size_t i = 0; i < entries_.size(); ++i) reference_index_->Add(static_cast<uint32_t>(i), entries_[i].asset);
  }
  return *reference_index_;
}

bool JobBagImpl::FindAssetByReference(const TqString& reference, uint32_t* outIndex) const {
  if (ReferenceIndex().Find(reference, outIndex)) return true;
  URI uri(reference);
  TqPath relative;
  return uri.Validate(nullptr) && base_ && base_->GetRelativePath(uri, &relative) &&
         reference_index_->Find(relative.GetPath(kTqPathSlash), outIndex);
}

bool JobBagImpl::GetAsset(uint32_t index, TqString* id, TqString* asset,
                          TqString* userCategory) const {
  if (index >= entries_.size()) return false;
  const Entry& entry = entries_[index];
  if (id) *id = entry.id;
  if (asset) *asset = entry.asset;
  if (userCategory) *userCategory = entry.userCategory;
  return true;
}

Result JobBagImpl::SetAsset(uint32_t index, const TqString* id, const TqString* asset,
                            const TqString* userCategory) {
  if (index >= entries_.size()) return kResultItemNotFound;
  if (!id && !asset && !userCategory) return kResultOk;
  uint32_t found = 0;
  if (id && FindAssetById(*id, &found) && found != index) return kResultDuplicateId;
  Entry old = entries_[index];
  Entry& entry = entries_[index];
  if (id) entry.id = *id;
  if (asset) entry.asset = *asset;
  if (userCategory) entry.userCategory = *userCategory;
  if (asset && reference_index_) reference_index_->Replace(index, old.asset, *asset);
  const bool idChanged = !(entry.id == old.id);
  if (idChanged) id_index_.reset();
  RollbackGuard guard([this, index, &old, idChanged] {
    if (reference_index_) reference_index_->Replace(index, entries_[index].asset, old.asset);
    if (idChanged) id_index_.reset();
    entries_[index] = old;
  });
  return CommitIfSaved(*this, guard);
}

// --- open actions --------------------------------------------------------

SmartPtr<OpenAction> JobBagImpl::GetOpenAction(uint32_t index) const {
  return index < open_actions_.size() ? open_actions_[index] : nullptr;
}

Result JobBagImpl::SetOpenAction(uint32_t index, const SmartPtr<OpenAction>& action) {
  if (!action || index >= open_actions_.size() || !HasValidParameterNames(action.Get())) {
    return kResultInvalidArgument;
  }
  // The very object already in place is saved too: it may have been changed
  // through the pointer GetOpenAction handed out.
  SmartPtr<OpenAction> old = std::exchange(open_actions_[index], action);
  RollbackGuard guard([this, index, &old] { open_actions_[index] = old; });
  return CommitIfSaved(*this, guard);
}

Result JobBagImpl::AddOpenAction(const SmartPtr<OpenAction>& action) {
  if (!action || !HasValidParameterNames(action.Get())) return kResultInvalidArgument;
  open_actions_.push_back(action);
  RollbackGuard guard([this] { open_actions_.pop_back(); });
  return CommitIfSaved(*this, guard);
}

Result JobBagImpl::RemoveAllOpenActions() {
  if (open_actions_.empty()) return kResultOk;
  std::vector<SmartPtr<OpenAction>> old = std::move(open_actions_);
  open_actions_.clear();
  RollbackGuard guard([this, &old] { open_actions_ = std::move(old); });
  return CommitIfSaved(*this, guard);
}

// --- places --------------------------------------------------------------

bool JobBagImpl::GetLocalFolder(TqFile* folder) const {
  if (!package_ || !local_folder_) return false;
  if (folder) *folder = *local_folder_;
  return true;
}

bool JobBagImpl::LiesInside(const URI& folder, const URI& uri, TqPath* relative) {
  TqPath path;
  if (!folder.GetRelativePath(uri, &path)) return false;
  // Decided on the normalised path: "sub/../../x" is not inside.
  for (const TqPathComponent& component : path) {
    if (component.Get() == TqString("..") || component.Get() == TqString(".")) return false;
  }
  if (relative) *relative = path;
  return true;
}

Result JobBagImpl::ResolveAssetURI(const TqString& asset, URI* uri, bool* inside) const {
  if (uri == nullptr) return kResultInvalidArgument;
  return ResolveAsset(asset, uri, inside, nullptr);
}

Result JobBagImpl::ResolveAsset(const TqString& asset, URI* uri, bool* inside,
                                TqPath* entry) const {
  if (asset.IndexOf(u'\0') >= 0) return kResultCannotResolve;
  URI parsed(asset);
  if (parsed.Validate(nullptr)) {
    TqPath relative;
    bool within = base_ && LiesInside(*base_, parsed, &relative);
    *uri = parsed;
    if (inside) *inside = within;
    if (entry && within) *entry = relative;
    return kResultOk;
  }
  // A relative text from a manifest is outside input: it must not reach a
  // file outside the job bag's folder.
  if (!IsInsideAssetText(asset)) return kResultCannotResolve;
  TqFile folder;
  if (local_folder_) {
    folder = *local_folder_;
  } else if (!base_ || !base_->ToFile(folder)) {
    return kResultCannotResolve;
  }
  if (!URI::FromFile(TqFile(folder.GetPath() + EntryPath(asset)), *uri)) {
    return kResultCannotResolve;
  }
  if (inside) *inside = true;
  if (entry) *entry = EntryPath(asset);
  return kResultOk;
}

bool JobBagImpl::Contains(const URI& uri, bool* exists) const {
  bool contained = false;
  if (local_folder_) {
    URI folder;
    contained = URI::FromFile(*local_folder_, folder) && LiesInside(folder, uri, nullptr);
  } else {
    contained = base_ && LiesInside(*base_, uri, nullptr);
  }
  if (exists) *exists = uri.Exists();
  return contained;
}

bool JobBagImpl::GetLocation(URI* uri, uint32_t* kind) const {
  if (kind) *kind = location_kind_;
  // An exploded copy answers with the package it came from, kept as the
  // location; its base is the local folder, against which assets resolve.
  const std::optional<URI>& place =
      location_kind_ == kLocationPackage && !local_folder_ ? base_ : location_;
  if (!place) return false;
  if (uri) *uri = *place;
  return true;
}

SmartPtr<JobBag> JobBagImpl::CopyTo(const URI* destination) const {
  SmartPtr<JobBagImpl> copy = MakeSmart<JobBagImpl>();
  copy->valid_ = valid_;
  copy->location_kind_ = location_kind_;
  copy->package_ = package_;
  copy->entries_ = entries_;
  copy->open_actions_ = open_actions_;
  copy->role_ = role_;
  if (destination == nullptr) return copy;
  // A manifest cut short would leave a folder that no longer opens, or one
  // that opens with half its assets.
  if (TqFile file; destination->ToFile(file)) {
    if (!file.HasParentPath() || !TqFile(file.GetParentPath()).MakeDirectory(true) ||
        WriteManifestFile(*copy, file, true).Failed()) {
      return nullptr;
    }
  } else {
    SmartPtr<OutputStream> stream = CreateOutputStreamForURI(*destination);
    if (!stream || WriteManifest(copy.Get(), stream.Get()).Failed()) return nullptr;
  }
  URI parent;
  if (destination->GetParent(parent)) {
    // The copy is now a manifest file at the destination, and saves there.
    copy->location_ = *destination;
    copy->base_ = parent;
    copy->location_kind_ = kLocationManifest;
    TqPathComponent name;
    copy->package_ = OpenJobBagPackage(
        parent, destination->GetName(name) ? TqPath(name) : GetDefaultManifestPath());
  }
  return copy;
}

}  // namespace zeblib
