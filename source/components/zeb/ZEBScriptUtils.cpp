#include "source/components/zeb/ZEBScriptUtils.h"

#include <random>
#include <string>

#include "platform/host/Commands.h"
#include "platform/host/DOMElement.h"
#include "platform/host/FileData.h"
#include "platform/host/FileTypes.h"
#include "platform/host/HostIDs.h"
#include "platform/host/Script.h"
#include "platform/host/Session.h"
#include "platform/host/StreamUtil.h"
#include "platform/host/URIUtils.h"
#include "platform/tqs/CoreFileUtils.h"
#include "platform/tqs/TqString.h"
#include "source/components/zeb/IJobBag.h"
#include "source/components/zeb/IJobBagPrefs.h"
#include "source/components/zeb/IZEBPackageUtils.h"
#include "source/components/zeb/IZEBUtils.h"
#include "source/components/zeb/ZEBAssert.h"
#include "source/components/zeb/ZEBRegistration.h"

using host::QPtr;
using vendra::tqs::CoreFileUtils;
using vendra::tqs::TqFile;
using vendra::tqs::TqPath;

namespace {

constexpr uint32_t kJobBagDocumentFileType = 312;
constexpr uint32_t kUnknownCode = 0x3F3F3F3F;  // "????"
constexpr uint32_t kReadMode = 1;
// Far more than a job bag has assets; the draws are from a billion ids.
constexpr int kAssetIdDraws = 1000;

template <class I>
QPtr<I> QueryUtils(InterfaceID iid) {
  return QPtr<I>(static_cast<I*>(UtilsBoss::QueryUtils(iid)));
}

bool FileToURI(const FVFile& file, URI& uri) {
  QPtr<IURIUtils> utils = QueryUtils<IURIUtils>(IID_IURIUTILS);
  return utils && utils->FileToURI(file, uri);
}

bool IsRelative(const FVFile& file) { return !file.IsEmpty() && file.GetTqFile().GetPath().IsRelative(); }

bool IsFolder(const FVFile& file) {
  bool folder = false;
  return file.GetTqFile().GetAttribute(vendra::tqs::TqBoolAttribute::kFolder, folder) && folder;
}

}  // namespace

// ---- Opening, adding and removing ----

HostError ZEBScriptUtils::OpenJobBag(IQzUnknown*, const FVFile& file, IScript*& script) {
  URI uri;
  if (!file.Exists() || !FileToURI(file, uri)) return kZEBCannotOpenJobBagError;
  QPtr<IZEBPackageUtils> packages = QueryUtils<IZEBPackageUtils>(IID_IZEBPACKAGEUTILS);
  QPtr<IJobBag> jobBag(packages ? packages->OpenJobBag(uri, kFalse, kTrue) : nullptr);
  if (!jobBag) return kZEBCannotOpenJobBagError;
  if (QPtr<IFileData> data(jobBag.get(), IID_IFILEDATA); data) data->SetFile(file);
  QPtr<IScript> object(jobBag.get(), IID_ISCRIPT);
  ZEB_ASSERT(object, "The job bag object is missing an IScript interface.");
  if (script) script->Release();
  script = object.forget();
  // A job bag that scripts cannot hold is no job bag opened for a script.
  return script ? kSuccess : kZEBCannotOpenJobBagError;
}

HostError ZEBScriptUtils::AddFile(IJobBag* jobBag, const FVFile& file, bool16 copy, uint32_t* index) {
  const std::optional<FVFile> resolved = Resolve(jobBag, file);
  if (!jobBag || !resolved) return kZEBCannotAddFileError;
  if (!resolved->Exists()) {
    ZEB_ASSERT(false, "The file must exist to add it.");
    return kZEBCannotAddFileError;
  }
  if (copy && IsFileInJobBag(jobBag, *resolved)) copy = kFalse;
  if (FindAssetForFile(jobBag, *resolved, index)) return kSuccess;
  const WideString id = MakeUniqueAssetId(jobBag);
  if (id.IsEmpty()) return kZEBCannotAddFileError;
  return jobBag->AddAssetFile(id, *resolved, copy, WideString(), index) ? kSuccess : kZEBCannotAddFileError;
}

// The asset goes first: a file deleted before a failed removal would leave
// the manifest listing a file that is gone.
HostError ZEBScriptUtils::RemoveFile(IJobBag* jobBag, const FVFile& file) {
  if (!jobBag) return kZEBCannotRemoveFileError;
  if (jobBag->IsPackaged()) return kZEBJobBagIsPackagedError;
  const std::optional<FVFile> resolved = Resolve(jobBag, file);
  if (!resolved) return kZEBCannotRemoveFileError;
  uint32_t index = 0;
  if (!FindAssetForFile(jobBag, *resolved, &index)) return kSuccess;
  if (!jobBag->RemoveAsset(index, kFalse)) return kZEBCannotRemoveFileError;
  FVFile manifest;
  GetRootFile(jobBag, manifest);
  const bool isManifest =
      !manifest.IsEmpty() && CoreFileUtils::PathsEquivalent(resolved->GetTqFile(), manifest.GetTqFile(), true);
  if (!isManifest && IsFileInJobBag(jobBag, *resolved) && resolved->Exists() && !IsFolder(*resolved) &&
      !resolved->GetTqFile().Delete()) {
    return kZEBCannotRemoveFileError;
  }
  return kSuccess;
}

// ---- Packaging and expanding ----

HostError ZEBScriptUtils::PackageJobBag(IJobBag* jobBag, const FVFile& target, bool16 collectExternalAssets) {
  if (target.Exists()) return kZEBTargetExistsError;
  URI uri;
  if (!jobBag || !FileToURI(target, uri)) return kZEBCannotPackageJobBagError;
  IJobBag::PackageOptions options;
  options.ucf = kTrue;
  options.forgetOpenJobBag = kFalse;
  options.deleteLocalFolder = kFalse;
  options.collectExternalAssets = collectExternalAssets;
  if (!jobBag->Package(uri, options, nullptr)) return kZEBCannotPackageJobBagError;
  if (!target.Exists()) {
    ZEB_ASSERT(false, "Package succeeded but it didn't create a package file.");
    return kZEBCannotPackageJobBagError;
  }
  return kSuccess;
}

HostError ZEBScriptUtils::ExpandJobBag(IJobBag* jobBag, const FVFile& folder, int32_t) {
  if (!jobBag || !IsDocumentFile(jobBag)) return kZEBNotAJobBagFileError;
  // The topmost folder this call makes, so that a failed explode takes
  // away every level it made and what the explode left in them.
  FVFile made;
  if (!folder.Exists()) {
    TqPath top = CoreFileUtils::AbsolutePath(folder.GetTqFile());
    while (top.Size() > 1 && !TqFile(top.GetParent()).Exists()) top = top.GetParent();
    made = FVFile(TqFile(top));
    if (!folder.GetTqFile().MakeDirectory(true)) return kZEBCannotCreateFolderError;
  }
  if (!jobBag->ExplodeForEdit(folder, nullptr, nullptr, kTrue)) {
    if (!made.IsEmpty()) static_cast<void>(CoreFileUtils::DeleteDirectory(made.GetTqFile(), true));
    return kZEBCannotExpandJobBagError;
  }
  ZEB_ASSERT(jobBag->IsExploded(), "Just expanded job bag doesn't report as expanded.");
  return kSuccess;
}

// ---- Resources ----

// The import is one step the user can undo; a failed import keeps what it
// brought in before it failed, as one step too.
HostError ZEBScriptUtils::LoadDocumentResourceFile(IDataBase* db, const FVFile& file, int32_t updateLinks) {
  QPtr<IQzStream> stream(StreamUtil::CreateFileStreamRead(file, kReadMode, kUnknownCode, kUnknownCode));
  if (!stream) return kZEBCannotReadResourceFileError;
  CommandSequence* sequence = CmdUtils::BeginCommandSequence(db);
  sequence->SetName(WideString(u"kLoadDocumentResourceFile"));
  QPtr<IDOMElement> root(db ? static_cast<IDOMElement*>(db->Instantiate(db->GetRootUID(), IID_IDOMELEMENT)) : nullptr);
  QPtr<IJobBagPrefs> prefs(GetExecutionContextSession(), IID_IJOBBAGPREFS);
  ClassID policy = 0;
  if (prefs) prefs->GetImportPolicy(policy);
  QPtr<IZEBUtils> utils = QueryUtils<IZEBUtils>(IID_IZEBUTILS);
  const HostError result =
      root && utils ? utils->ImportResources(stream.get(), root.get(), policy, updateLinks != 0 ? 1 : 0) : kFailure;
  CmdUtils::EndCommandSequence(sequence);
  return result;
}

// ---- Files ----

bool16 ZEBScriptUtils::IsDocumentFile(IQzUnknown* object) {
  QPtr<IFileData> data(object, IID_IFILEDATA);
  if (!data) return kFalse;
  return FileTypeRegistry::GetFileTypeInfoIDForFile(data->GetFile()) == kJobBagDocumentFileType ? kTrue : kFalse;
}

bool16 ZEBScriptUtils::IsInJobBag(IJobBag* jobBag, const FVFile& file) { return IsFileInJobBag(jobBag, file); }

bool16 ZEBScriptUtils::IsFileInJobBag(IJobBag* jobBag, const FVFile& file) {
  if (!jobBag || file.IsEmpty()) return kFalse;
  // A relative path names a place in the job bag unless it climbs out.
  if (IsRelative(file)) {
    const TqPath path = file.GetTqFile().GetPath().Normalized();
    return path.Size() > 0 && path.GetComponent(0).Get() != vendra::tqs::UTF8ToTqString("..") ? kTrue : kFalse;
  }
  URI uri;
  return FileToURI(file, uri) && jobBag->Contains(uri, nullptr) ? kTrue : kFalse;
}

int32_t ZEBScriptUtils::GetJobBagFile(IJobBag* jobBag, uint32_t index, FVFile& file) {
  WideString id;
  if (!jobBag || !jobBag->GetAssetFile(index, id, file, nullptr)) return 1;
  if (IsRelative(file) && IsFileInJobBag(jobBag, file)) {
    if (const std::optional<FVFile> resolved = Resolve(jobBag, file)) file = *resolved;
  }
  return 0;
}

void ZEBScriptUtils::GetRootFile(IJobBag* jobBag, FVFile& file) {
  URI uri;
  const bool rooted = jobBag && jobBag->GetRoot(uri, nullptr);
  ZEB_ASSERT(rooted, "IJobBag GetRoot failed");
  if (!rooted) return;
  QPtr<IURIUtils> utils = QueryUtils<IURIUtils>(IID_IURIUTILS);
  const bool converted = utils && utils->URIToFile(uri, file);
  ZEB_ASSERT(converted, "GetRootFile cannot get a file");
}

FVFile ZEBScriptUtils::MakeRelativeFile(IJobBag* jobBag, const FVFile& file) {
  if (IsRelative(file) || !IsFileInJobBag(jobBag, file)) return file;
  const FVFile folder = RootFolder(jobBag);
  if (folder.IsEmpty()) return file;
  const TqPath base = CoreFileUtils::AbsolutePath(folder.GetTqFile());
  const TqPath path = CoreFileUtils::AbsolutePath(file.GetTqFile());
  if (path.Size() <= base.Size() || !(path.Subpath(0, base.Size()) == base)) return file;
  TqPath relative = path.Subpath(base.Size());
  relative.SetRelative(true);
  return FVFile(TqFile(relative));
}

bool16 ZEBScriptUtils::FindAssetForFile(IJobBag* jobBag, const FVFile& file, uint32_t* index) {
  if (!jobBag) return kFalse;
  if (jobBag->FindAssetByFile(file, index)) return kTrue;
  if (!IsFileInJobBag(jobBag, file)) return kFalse;
  const FVFile relative = MakeRelativeFile(jobBag, file);
  return !(relative == file) && jobBag->FindAssetByFile(relative, index) ? kTrue : kFalse;
}

// A generator of its own: reseeding the C library's would disturb every
// other user of rand.
WideString ZEBScriptUtils::MakeUniqueAssetId(IJobBag* jobBag) {
  if (!jobBag) return WideString();
  std::mt19937 engine(std::random_device{}());
  std::uniform_int_distribution<uint32_t> draw(0, 999999999);
  for (int attempt = 0; attempt < kAssetIdDraws; ++attempt) {
    const WideString id = WideString::FromUTF8(std::to_string(draw(engine)));
    if (!jobBag->FindAssetById(id, nullptr)) return id;
  }
  return WideString();
}

FVFile ZEBScriptUtils::RootFolder(IJobBag* jobBag) {
  FVFile root;
  GetRootFile(jobBag, root);
  if (root.IsEmpty() || !root.GetTqFile().HasParentPath()) return FVFile();
  return FVFile(TqFile(root.GetTqFile().GetParentPath()));
}

std::optional<FVFile> ZEBScriptUtils::Resolve(IJobBag* jobBag, const FVFile& file) {
  if (!IsRelative(file)) return file;
  if (!IsFileInJobBag(jobBag, file)) return std::nullopt;
  const FVFile folder = RootFolder(jobBag);
  if (folder.IsEmpty()) return std::nullopt;
  return FVFile(TqFile(folder.GetTqFile().GetPath() + file.GetTqFile().GetPath().Normalized()));
}

ZEB_REGISTER_IMPLEMENTATION(ZEBScriptUtils, kZEBScriptUtilsImpl);
