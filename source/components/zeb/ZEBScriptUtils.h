// ZEBScriptUtils (IZEBScriptUtils on the utilities object): the job-bag
// operations of script support, each answering the error code the script
// request returns. It keeps nothing between calls.
//
// Files that scripts name may be relative: they are taken against the
// folder of the job bag's manifest, and one that leads out of it ("../x")
// is refused. A file is deleted only when the job bag listed it and its
// asset is gone, and never the manifest.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBSCRIPTUTILS_H_
#define SOURCE_COMPONENTS_ZEB_ZEBSCRIPTUTILS_H_

#include <cstdint>
#include <optional>

#include "platform/host/Unknown.h"
#include "platform/host/WideString.h"
#include "source/components/zeb/IZEBScriptUtils.h"

class ZEBScriptUtils final : public CQzUnknown<IZEBScriptUtils> {
 public:
  explicit ZEBScriptUtils(IQzUnknown* boss) : CQzUnknown<IZEBScriptUtils>(boss) {}

  HostError OpenJobBag(IQzUnknown* unused, const FVFile& file, IScript*& script) override;
  HostError AddFile(IJobBag* jobBag, const FVFile& file, bool16 copy, uint32_t* index) override;
  HostError RemoveFile(IJobBag* jobBag, const FVFile& file) override;
  HostError PackageJobBag(IJobBag* jobBag, const FVFile& target, bool16 collectExternalAssets) override;
  HostError ExpandJobBag(IJobBag* jobBag, const FVFile& folder, int32_t unused) override;
  HostError LoadDocumentResourceFile(IDataBase* db, const FVFile& file, int32_t updateLinks) override;
  bool16 IsDocumentFile(IQzUnknown* object) override;
  bool16 IsInJobBag(IJobBag* jobBag, const FVFile& file) override;
  int32_t GetJobBagFile(IJobBag* jobBag, uint32_t index, FVFile& file) override;
  void GetRootFile(IJobBag* jobBag, FVFile& file) override;

  // A relative file that stays inside the job bag, or an absolute file the
  // job bag contains.
  bool16 IsFileInJobBag(IJobBag* jobBag, const FVFile& file);
  // A file inside the job bag as a path relative to its folder; any other
  // file as it is.
  FVFile MakeRelativeFile(IJobBag* jobBag, const FVFile& file);
  // By the file, then by its relative form.
  bool16 FindAssetForFile(IJobBag* jobBag, const FVFile& file, uint32_t* index);
  // A decimal asset id the job bag does not have yet; empty when a bounded
  // number of draws found none.
  WideString MakeUniqueAssetId(IJobBag* jobBag);

 private:
  // The folder of the job bag's manifest; empty when it has none.
  FVFile RootFolder(IJobBag* jobBag);
  // An absolute file as it is; a relative one joined to the job bag's
  // folder, or nothing when it would lead out of it.
  std::optional<FVFile> Resolve(IJobBag* jobBag, const FVFile& file);
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBSCRIPTUTILS_H_
