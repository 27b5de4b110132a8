/*
 * Carries out the script methods that pack a folder, unpack a package and import a resource file.
 * Each handler first reads its file parameters through one shared helper, which turns a missing or
 * bad value into a script error, and then passes the work to a utility service. Packing checks
 * where the package would land before anything is written, and unpacking removes the folders it
 * caused to be made if it fails.
 */
#include "source/components/zeb/ZEBScriptProvider.h"

#include "platform/host/HostIDs.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/ScriptUtils.h"
#include "platform/host/Session.h"
#include "platform/host/UserFeedback.h"
#include "platform/tqs/CoreFileUtils.h"
#include "source/components/zeb/IUCFPackageUtils.h"
#include "source/components/zeb/IZEBScriptUtils.h"
#include "source/components/zeb/ZEBRegistration.h"

using host::QPtr;
using vendra::tqs::CoreFileUtils;
using vendra::tqs::TqFile;
using vendra::tqs::TqPath;

namespace {

template <class I>
QPtr<I> QueryUtils(InterfaceID iid) {
  // The query result is cast without a check, so iid must be the ID of I; a wrong pair would still
  // compile.
  return QPtr<I>(static_cast<I*>(UtilsBoss::QueryUtils(iid)));
}

bool IsFolder(const FVFile& file) {
  bool folder = false;
  // A failed query counts as no folder, so a path with nothing at it answers false.
  return file.GetTqFile().GetAttribute(vendra::tqs::TqBoolAttribute::kFolder, folder) && folder;
}

// Whether `file` is `folder` or would land anywhere below it. The
// deepest folder on the file's path that exists is taken with its links
// resolved, so a link on the way or another spelling of the folder's path
// does not hide that the file lies inside.
bool LiesInsideFolder(const FVFile& file, const FVFile& folder) {
  // For /a/b/new/x.zip with only /a/b present, the climb stops at /a/b. Its resolved path and then
  // each parent are compared with the folder, so packing /a into that file is recognised as lying
  // inside.
  TqPath path = CoreFileUtils::AbsolutePath(file.GetTqFile());
  while (path.Size() > 0 && !TqFile(path).Exists()) path = path.GetParent();
  TqFile real;
  if (!CoreFileUtils::ResolveLinks(TqFile(path), real)) return false;
  for (path = real.GetPath(); !path.IsEmpty(); path = path.GetParent()) {
    if (CoreFileUtils::PathsEquivalent(TqFile(path), folder.GetTqFile(), false)) return true;
    // The root needs its own exit, as its path has size 0 without counting as empty.
    if (path.Size() == 0) break;  // the root
  }
  return false;
}

// The topmost folder that making `folder` would make; empty when it is there.
FVFile TopmostMissingFolder(const FVFile& folder) {
  if (folder.Exists()) return FVFile();
  // For /a/b/c/d with only /a present, top moves up to /a/b and stops there because its parent
  // exists. Deleting /a/b then removes every folder that was made and leaves /a alone.
  TqPath top = CoreFileUtils::AbsolutePath(folder.GetTqFile());
  while (top.Size() > 1 && !TqFile(top.GetParent()).Exists()) top = top.GetParent();
  return FVFile(TqFile(top));
}

// For as long as the call runs.
std::unique_ptr<WaitCursor> AnimatedWaitCursor() {
  std::unique_ptr<WaitCursor> cursor = AcquireWaitCursor();
  if (cursor) cursor->Animate();
  return cursor;
}

}  // namespace

HostError ZEBScriptProvider::HandleMethod(ScriptID method, IScriptRequestData* request, IScript* target) {
  switch (method) {
    case zeb::kPackMethod: return HandlePackageMethod(request, target);
    case zeb::kUnpackMethod: return HandleUnpackMethod(request);
    case zeb::kImportResourcesMethod: return HandleImportMethod(request, target);
    default: return CScriptProvider::HandleMethod(method, request, target);
  }
}

HostError ZEBScriptProvider::HandlePackageMethod(IScriptRequestData* request, IScript*) {
  // The cursor is held only for its lifetime: it goes away on whichever return is taken.
  const std::unique_ptr<WaitCursor> cursor = AnimatedWaitCursor();
  FVFile folder;
  FVFile packageFile;
  if (HostError code = GetFileParameter(request, folder, zeb::kFolderToPackParameter); code != kSuccess) {
    return code;
  }
  if (HostError code = GetFileParameter(request, packageFile, zeb::kPackageFileParameter); code != kSuccess) {
    return code;
  }
  QPtr<IScriptUtils> scriptUtils = QueryUtils<IScriptUtils>(IID_ISCRIPTUTILS);
  // Replacing a folder, or packing the package into itself, would lose data.
  if (IsFolder(packageFile) || LiesInsideFolder(packageFile, folder)) {
    // Without the script utilities the bare error code is returned, so the call is still refused.
    return scriptUtils ? scriptUtils->BadParameter(request, zeb::kPackageFileParameter, kUCFErrorBadArgument)
                       : static_cast<HostError>(kUCFErrorBadArgument);
  }
  WideString mediaType(zeb::kDefaultPackageMediaType);
  // The parameter is optional twice over: older script versions are not asked for it, and newer
  // ones may leave it out. In both cases the default media type stays; a value that is present but
  // not a string is an error.
  if (request->GetRequestContext().version >= zeb::kMediaTypeParameterVersion) {
    ScriptData value;
    if (request->ExtractRequestData(zeb::kMediaTypeParameter, value)) {
      if (HostError code = value.GetWideString(mediaType); code != kSuccess) {
        return scriptUtils ? scriptUtils->BadParameter(request, zeb::kMediaTypeParameter, code) : code;
      }
    }
  }
  QPtr<IUCFPackageUtils> service = QueryUtils<IUCFPackageUtils>(IID_IUCFPACKAGEUTILS);
  if (!service) return kFailure;
  return static_cast<HostError>(service->PackDirectory(folder, packageFile, mediaType, kTrue));
}

HostError ZEBScriptProvider::HandleUnpackMethod(IScriptRequestData* request) {
  const std::unique_ptr<WaitCursor> cursor = AnimatedWaitCursor();
  FVFile packageFile;
  FVFile folder;
  if (HostError code = GetFileParameter(request, packageFile, zeb::kPackageFileParameter); code != kSuccess) {
    return code;
  }
  if (HostError code = GetFileParameter(request, folder, zeb::kTargetFolderParameter); code != kSuccess) {
    return code;
  }
  QPtr<IUCFPackageUtils> service = QueryUtils<IUCFPackageUtils>(IID_IUCFPACKAGEUTILS);
  if (!service) return kFailure;
  // What a failed unpack wrote into folders it made would pass for the package.
  const FVFile made = TopmostMissingFolder(folder);
  const uint32_t result = service->ExtractPackage(packageFile, folder);
  // A target folder that was there before leaves made empty, so a failed unpack deletes nothing in
  // it. That is why made is worked out before the extraction, which creates the folders.
  if (result != kUCFErrorNone && !made.IsEmpty()) {
    static_cast<void>(CoreFileUtils::DeleteDirectory(made.GetTqFile(), true));  // absent when nothing was made
  }
  return static_cast<HostError>(result);
}

HostError ZEBScriptProvider::HandleImportMethod(IScriptRequestData* request, IScript* target) {
  // Without a target the database is null, and the import service receives it as such.
  IDataBase* db = target ? ::GetDataBase(target) : nullptr;
  FVFile file;
  if (HostError code = GetFileParameter(request, file, zeb::kResourceFileParameter); code != kSuccess) {
    return code;
  }
  QPtr<IZEBScriptUtils> utils = QueryUtils<IZEBScriptUtils>(IID_IZEBSCRIPTUTILS);
  if (!utils) return kFailure;
  return utils->LoadDocumentResourceFile(db, file, 0);
}

// Callers must use out only after kSuccess. An absent value is reported as missing and one that
// gives no file as bad, each under the parameter's own ID, so the script's author can tell which
// argument was at fault.
HostError ZEBScriptProvider::GetFileParameter(IScriptRequestData* request, FVFile& out, ScriptID parameter) {
  QPtr<IScriptUtils> scriptUtils = QueryUtils<IScriptUtils>(IID_ISCRIPTUTILS);
  ScriptData value;
  if (!request || !request->ExtractRequestData(parameter, value)) {
    return scriptUtils ? scriptUtils->MissingParameter(request, parameter) : kFailure;
  }
  if (HostError code = value.GetFile(&out, request->GetRequestContext(), kTrue); code != kSuccess) {
    return scriptUtils ? scriptUtils->BadParameter(request, parameter, code) : code;
  }
  return kSuccess;
}

ZEB_REGISTER_IMPLEMENTATION(ZEBScriptProvider, kZEBScriptProviderImpl);
