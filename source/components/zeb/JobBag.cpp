/*
 * Puts the host's job-bag interface over one library job bag, turning URIs, wide strings and flags
 * into library values on the way in and back on the way out. Initialize opens or creates the
 * library object and Hold stores it together with the access to its package. Until that has
 * succeeded, queries answer zero, empty or false. The flags and URI kept beside the library object
 * are the persistent state: ExplodeForEdit and Package keep them in step with what is held, and
 * ReadWrite saves them and reopens from them.
 */
#include "source/components/zeb/JobBag.h"

#include <optional>

#include "source/components/zeb/JobBagOpenActions.h"
#include "source/components/zeb/JobBagResolverGlue.h"
#include "source/components/zeb/ZEBAssert.h"
#include "source/components/zeb/ZEBConversions.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBRegistration.h"
#include "zeblib/JobBagCacheManager.h"

namespace {

using vendra::tqs::TqString;

// One row of the table that turns an Initialize flag into a library call: `create` picks
// JobBag::Create over JobBag::Open, and `libraryFlags` goes to whichever is called.
struct InitMode {
  int32_t flags;
  bool create;
  uint32_t libraryFlags;
};

constexpr InitMode kInitModes[] = {
    {kJobBagOpenManifest, false, 0},
    {kJobBagOpenCachedManifest, false, zeblib::kOpenFromCache},
    {kJobBagOpenPackage, false, zeblib::kOpenAsPackage},
    {kJobBagOpenCachedPackage, false, zeblib::kOpenAsPackage | zeblib::kOpenFromCache},
    {kJobBagCreateWithPackage, true, 0},
    {kJobBagCreateManifestOnly, true, zeblib::kCreateNoPackage},
    {kJobBagCreatePackageFile, true, zeblib::kCreateUcf},
};

// Matches the whole value, not single bits, so a combination of flags that has no row of its own
// gives null and Initialize refuses it.
const InitMode* FindInitMode(int32_t flags) {
  for (const InitMode& mode : kInitModes) {
    if (mode.flags == flags) return &mode;
  }
  return nullptr;
}

// Keeps "not given" apart from "given but empty": a null pointer becomes nullopt, while an empty
// string stays a value and reaches the library as one.
std::optional<TqString> ToTqIfGiven(const WideString* text) {
  if (!text) return std::nullopt;
  return zeb::ToTq(*text);
}

// The pointer aims into the optional, so the optional must be a named local that outlives the
// library call, as in SetAsset.
const TqString* PointerTo(const std::optional<TqString>& text) { return text ? &*text : nullptr; }

void ToWideIfAsked(const TqString& text, WideString* out) {
  if (out) *out = zeb::ToWide(text);
}

// The reference text the host utility gives a file.
bool FileReference(const FVFile& file, WideString& out) {
  URI uri;
  if (!zeb::FileToURI(file, uri)) return false;
  out = uri.GetURIW();
  return true;
}

}  // namespace

// Open flags pass through unchanged, so applying this twice gives the same as once. ReadWrite
// relies on that: it may map flags when writing and maps them again when reading.
int32_t JobBag::ReopenFlags(int32_t flags) {
  switch (flags) {
    case kJobBagCreateWithPackage: return kJobBagOpenManifest;
    case kJobBagCreateManifestOnly:
    case kJobBagCreatePackageFile: return kJobBagOpenPackage;
    default: return flags;
  }
}

// Knows only the two plain open flags. A create flag would come back unchanged, so callers run
// ReopenFlags first.
int32_t JobBag::FromCacheFlags(int32_t flags) {
  switch (flags) {
    case kJobBagOpenManifest: return kJobBagOpenCachedManifest;
    case kJobBagOpenPackage: return kJobBagOpenCachedPackage;
    default: return flags;
  }
}

// The two fields change together, because a package access left from an earlier job bag would make
// IsPackaged and GetPackageAccess answer for the wrong one. Null clears both.
void JobBag::Hold(zeblib::SmartPtr<zeblib::JobBag> jobBag) {
  fJobBag = std::move(jobBag);
  fPackageAccess = fJobBag ? zeb::CreatePackagePackageAccess(fJobBag->GetPackage()) : nullptr;
}

bool16 JobBag::Initialize(int32_t flags, const URI& uri) {
  PreDirty();
  // Flags and URI are recorded before anything can fail, so an object whose job bag did not open
  // still saves what it was asked for. Package passes fURI itself as `uri`, so this may be a
  // self-assignment.
  fInitFlags = flags;
  fURI = uri;
  // The old job bag is let go before the new one is opened; a failure below therefore leaves the
  // object empty rather than on its former job bag.
  Hold(nullptr);
  const InitMode* mode = FindInitMode(flags);
  if (!mode) {
    ZEB_ASSERT(false, "Unknown InitFlags in JobBag::Initialize");
    return kFalse;
  }
  zeblib::URI target;
  if (!zeb::ToLib(uri, target)) return kFalse;
  Hold(mode->create ? zeblib::JobBag::Create(target, mode->libraryFlags)
                    : zeblib::JobBag::Open(target, mode->libraryFlags));
  return fJobBag ? kTrue : kFalse;
}

bool16 JobBag::SetRole(const WideString& role) { return fJobBag ? Done(fJobBag->SetRole(zeb::ToTq(role))) : kFalse; }

WideString JobBag::GetRole() { return fJobBag ? zeb::ToWide(fJobBag->GetRole()) : WideString(); }

uint32_t JobBag::GetAssetCount() { return fJobBag ? fJobBag->GetAssetCount() : 0; }

// Reads into locals first, so the caller's strings stay untouched when the index has no asset. The
// category is requested from the library only when the caller wants it.
bool16 JobBag::GetAsset(uint32_t index, WideString& id, WideString& reference, WideString* userCategory) {
  TqString idText;
  TqString referenceText;
  TqString categoryText;
  if (!fJobBag || !fJobBag->GetAsset(index, &idText, &referenceText, userCategory ? &categoryText : nullptr)) {
    return kFalse;
  }
  id = zeb::ToWide(idText);
  reference = zeb::ToWide(referenceText);
  ToWideIfAsked(categoryText, userCategory);
  return kTrue;
}

// Three steps that must all succeed: read the asset, resolve its reference to a URI, turn that
// into a file. False can thus also mean an existing asset whose reference names no file; the
// outputs are written only at the end.
bool16 JobBag::GetAssetFile(uint32_t index, WideString& id, FVFile& file, WideString* userCategory) {
  WideString idText;
  WideString reference;
  WideString category;
  URI uri;
  FVFile resolved;
  if (!GetAsset(index, idText, reference, &category) || !ResolveAssetURI(reference, uri, nullptr) ||
      !zeb::URIToFile(uri, resolved)) {
    return kFalse;
  }
  id = idText;
  file = resolved;
  if (userCategory) *userCategory = category;
  return kTrue;
}

// A null argument reaches the library as null, an empty string as a pointer to empty text.
bool16 JobBag::SetAsset(uint32_t index, const WideString* id, const WideString* reference,
                        const WideString* userCategory) {
  if (!fJobBag) return kFalse;
  const std::optional<TqString> idText = ToTqIfGiven(id);
  const std::optional<TqString> referenceText = ToTqIfGiven(reference);
  const std::optional<TqString> categoryText = ToTqIfGiven(userCategory);
  return Done(fJobBag->SetAsset(index, PointerTo(idText), PointerTo(referenceText), PointerTo(categoryText)));
}

bool16 JobBag::SetAssetFile(uint32_t index, const WideString* id, const FVFile* file,
                            const WideString* userCategory) {
  WideString reference;
  if (file && !FileReference(*file, reference)) return kFalse;
  return SetAsset(index, id, file ? &reference : nullptr, userCategory);
}

bool16 JobBag::AddAsset(const WideString& id, const WideString& reference, bool16 copy,
                        const WideString& userCategory, uint32_t* index) {
  if (!fJobBag) return kFalse;
  return Done(fJobBag->AddAsset(zeb::ToTq(id), zeb::ToTq(reference), copy != kFalse, zeb::ToTq(userCategory), index));
}

bool16 JobBag::AddAssetFile(const WideString& id, const FVFile& file, bool16 copy, const WideString& userCategory,
                            uint32_t* index) {
  WideString reference;
  return FileReference(file, reference) ? AddAsset(id, reference, copy, userCategory, index) : kFalse;
}

bool16 JobBag::RemoveAsset(uint32_t index, bool16 deleteFile) {
  return fJobBag ? Done(fJobBag->RemoveAsset(index, deleteFile != kFalse)) : kFalse;
}

// The index is looked up and used at once, since an index kept across a removal might no longer
// name the same asset.
bool16 JobBag::RemoveAssetById(const WideString& id, bool16 deleteFile) {
  uint32_t index = 0;
  return FindAssetById(id, &index) ? RemoveAsset(index, deleteFile) : kFalse;
}

bool16 JobBag::FindAssetById(const WideString& id, uint32_t* index) {
  return fJobBag && fJobBag->FindAssetById(zeb::ToTq(id), index) ? kTrue : kFalse;
}

bool16 JobBag::FindAssetByReference(const WideString& reference, uint32_t* index) {
  return fJobBag && fJobBag->FindAssetByReference(zeb::ToTq(reference), index) ? kTrue : kFalse;
}

// Compares reference text, using the same conversion as AddAssetFile and SetAssetFile, so a file
// added through those is looked up under the text it was stored with.
bool16 JobBag::FindAssetByFile(const FVFile& file, uint32_t* index) {
  WideString reference;
  return FileReference(file, reference) ? FindAssetByReference(reference, index) : kFalse;
}

uint32_t JobBag::GetOpenActionCount() { return fJobBag ? fJobBag->GetOpenActionCount() : 0; }

ZEBSmartPtr<IJobBag::OpenAction> JobBag::GetOpenAction(uint32_t index) {
  return fJobBag ? zeb::ToHostOpenAction(fJobBag->GetOpenAction(index)) : nullptr;
}

// A null action would be stored, and saved, as an empty one.
bool16 JobBag::SetOpenAction(uint32_t index, const ZEBSmartPtr<OpenAction>& action) {
  if (!fJobBag || !action) return kFalse;
  return Done(fJobBag->SetOpenAction(index, zeb::ToLibOpenAction(action)));
}

bool16 JobBag::AddOpenAction(const ZEBSmartPtr<OpenAction>& action) {
  if (!fJobBag || !action) return kFalse;
  return Done(fJobBag->AddOpenAction(zeb::ToLibOpenAction(action)));
}

void JobBag::RemoveAllOpenActions() {
  // The host's interface has no answer to give.
  if (fJobBag) static_cast<void>(fJobBag->RemoveAllOpenActions());
}

bool16 JobBag::ResolveAssetURI(const WideString& reference, URI& uri, bool16* inside) {
  zeblib::URI resolved;
  bool within = false;
  if (!fJobBag || fJobBag->ResolveAssetURI(zeb::ToTq(reference), &resolved, &within).Failed()) return kFalse;
  uri = zeb::ToHost(resolved);
  if (inside) *inside = within ? kTrue : kFalse;
  return kTrue;
}

bool16 JobBag::IsExploded() { return fJobBag && fJobBag->GetLocalFolder(nullptr) ? kTrue : kFalse; }

bool16 JobBag::ExplodeForEdit(const FVFile& folder, ExplodeLocationResolver* locationResolver,
                              ExplodeConflictResolver* conflictResolver, bool16 registerCopy) {
  zeblib::JobBagCacheManager* cache = zeblib::JobBagCacheManager::GetInstance();
  if (!fJobBag || !cache) return kFalse;
  // The adapters live in locals of this method so that the pointers handed to the library stay
  // valid for the whole call. Without a resolver the library gets null.
  std::optional<zeb::ExplodeLocationResolverGlue> location;
  if (locationResolver) location.emplace(*locationResolver);
  std::optional<zeb::ExplodeConflictResolverGlue> conflict;
  if (conflictResolver) conflict.emplace(*conflictResolver);
  zeblib::SmartPtr<zeblib::JobBag> copy;
  if (cache->ExplodeForEdit(fJobBag.Get(), folder, &copy, location ? &*location : nullptr,
                            conflict ? &*conflict : nullptr, registerCopy != kFalse)
          .Failed()) {
    return kFalse;
  }
  // Nothing came back to work on (no package, or the copy did not open).
  if (!copy) return kFalse;
  // Nothing of this object has changed up to here, so each failure above leaves it working on its
  // former job bag.
  PreDirty();
  Hold(std::move(copy));
  // A copy the cache does not know is just a job bag in that folder now.
  zeblib::URI place;
  // IsExploded now asks the copy just taken over. When it answers true, flags and URI stay those
  // of the original, which ReadWrite needs to reopen through the cache.
  if (!IsExploded() && fJobBag->GetLocation(&place, nullptr)) {
    fInitFlags = kJobBagOpenManifest;
    fURI = zeb::ToHost(place);
  }
  return kTrue;
}

// Having a UCF package is not enough: while an exploded copy is being worked on, the answer is
// false.
bool16 JobBag::IsPackaged() {
  return fPackageAccess && fPackageAccess->IsUcf() && !IsExploded() ? kTrue : kFalse;
}

bool16 JobBag::Package(const URI& destination, const PackageOptions& options, PackageLocationResolver* resolver) {
  zeblib::JobBagCacheManager* cache = zeblib::JobBagCacheManager::GetInstance();
  zeblib::URI target;
  if (!cache || !zeb::ToLib(destination, target)) return kFalse;
  zeblib::PackageOptions libraryOptions;
  libraryOptions.ucf = options.ucf != kFalse;
  libraryOptions.forgetOpenJobBag = options.forgetOpenJobBag != kFalse;
  libraryOptions.deleteLocalFolder = options.deleteLocalFolder != kFalse;
  libraryOptions.collectExternalAssets = options.collectExternalAssets != kFalse;
  libraryOptions.mimeType = zeb::ToTq(options.mimeType);
  std::optional<zeb::PackageLocationResolverGlue> glue;
  if (resolver) glue.emplace(*resolver);
  // A failed packaging returns before the reopening below, so the object keeps its present job
  // bag.
  if (cache->Package(fJobBag.Get(), target, libraryOptions, glue ? &*glue : nullptr).Failed()) return kFalse;
  // The exploded copy is forgotten, perhaps deleted: work on what the object
  // was opened with again, so that no later change writes into that folder.
  if (libraryOptions.forgetOpenJobBag) static_cast<void>(Initialize(ReopenFlags(fInitFlags), fURI));
  // Reports the packaging alone; the result of the reopening is dropped.
  return kTrue;
}

ZEBSmartPtr<zeb::PackageAccess> JobBag::GetPackageAccess() { return fPackageAccess; }

// `exists` is filled even when the answer is false because the URI lies outside, but stays
// untouched without a job bag or a convertible URI.
bool16 JobBag::Contains(const URI& uri, bool16* exists) {
  zeblib::URI target;
  bool found = false;
  if (!fJobBag || !zeb::ToLib(uri, target)) return kFalse;
  const bool inside = fJobBag->Contains(target, &found);
  if (exists) *exists = found ? kTrue : kFalse;
  return inside ? kTrue : kFalse;
}

bool16 JobBag::GetRoot(URI& uri, uint32_t* kind) {
  zeblib::URI location;
  uint32_t locationKind = zeblib::kLocationManifest;
  if (!fJobBag || !fJobBag->GetLocation(&location, &locationKind)) return kFalse;
  uri = zeb::ToHost(location);
  if (kind) *kind = locationKind;
  return kTrue;
}

// Serves both directions, so flags and then URI must keep the same order in the two branches.
void JobBag::ReadWrite(IQzStream* stream, ImplementationID) {
  if (stream->IsReading()) {
    int32_t flags = 0;
    URI uri;
    stream->XferInt32(flags);
    uri.ReadWrite(stream);
    // Data cut short, or an object that was never initialised, opens nothing.
    if (stream->GetStreamState() != kStreamStateGood || flags == 0) return;
    static_cast<void>(Initialize(ReopenFlags(flags), uri));
    return;
  }
  // Works on copies, so saving does not alter the object. For example, a job bag made with
  // kJobBagCreatePackageFile and then exploded goes to kJobBagOpenPackage, then
  // kJobBagOpenCachedPackage, and is written with the original URI. One that is not exploded keeps
  // its flags here, even a create flag, and reading maps them.
  int32_t flags = fInitFlags;
  URI where = fURI;
  zeblib::URI location;
  if (IsExploded()) {
    // The copy's own place would reopen the folder, cut off from its package.
    flags = FromCacheFlags(ReopenFlags(fInitFlags));
  } else if (fJobBag && fJobBag->GetLocation(&location, nullptr)) {
    where = zeb::ToHost(location);
  }
  stream->XferInt32(flags);
  where.ReadWrite(stream);
}

ZEB_REGISTER_IMPLEMENTATION(JobBag, kJobBagImpl);
