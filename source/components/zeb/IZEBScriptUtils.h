// IZEBScriptUtils (IID_IZEBSCRIPTUTILS, on the utilities object): what
// scripts do with job bags, as error codes to hand back to the request.
//
// Job bags are IJobBag interfaces the caller holds; nothing here keeps a
// reference past the call, except OpenJobBag's script object, which goes
// to the caller. Relative files name places inside the job bag's folder
// and never lead out of it; a file is deleted only when the job bag lists
// it and its asset is gone, and the manifest never is.
#ifndef SOURCE_COMPONENTS_ZEB_IZEBSCRIPTUTILS_H_
#define SOURCE_COMPONENTS_ZEB_IZEBSCRIPTUTILS_H_

#include <cstdint>

#include "platform/host/DataBase.h"
#include "platform/host/Files.h"
#include "platform/host/Types.h"
#include "platform/host/Unknown.h"
#include "source/components/zeb/ZEBIDs.h"

class IJobBag;
class IScript;

class IZEBScriptUtils : public IQzUnknown {
 public:
  enum : InterfaceID { kDefaultIID = IID_IZEBSCRIPTUTILS };

  // The job bag whose manifest is `file`, as its script object: `script`
  // gets it with one reference, releasing what it held. `unused` is not read.
  virtual HostError OpenJobBag(IQzUnknown* unused, const FVFile& file, IScript*& script) = 0;
  // Lists the file as a new asset, copied into the job bag when `copy` asks
  // for it and it lies outside. A listed file gives 0 and its index.
  virtual HostError AddFile(IJobBag* jobBag, const FVFile& file, bool16 copy, uint32_t* index) = 0;
  // Drops the file's asset and then deletes the file when it lies inside.
  virtual HostError RemoveFile(IJobBag* jobBag, const FVFile& file) = 0;
  // A new UCF package at `target`, which must not exist.
  virtual HostError PackageJobBag(IJobBag* jobBag, const FVFile& target, bool16 collectExternalAssets) = 0;
  // Explodes the job bag into `folder` for editing; `unused` is not read.
  virtual HostError ExpandJobBag(IJobBag* jobBag, const FVFile& folder, int32_t unused) = 0;
  // Imports the resource file into the document of `db`; `updateLinks` not 0
  // brings link objects in line afterwards.
  virtual HostError LoadDocumentResourceFile(IDataBase* db, const FVFile& file, int32_t updateLinks) = 0;
  // The object's file (its file data) is a job-bag document.
  virtual bool16 IsDocumentFile(IQzUnknown* object) = 0;
  virtual bool16 IsInJobBag(IJobBag* jobBag, const FVFile& file) = 0;
  // 0 with the asset's file, 1 for an index the job bag does not have.
  virtual int32_t GetJobBagFile(IJobBag* jobBag, uint32_t index, FVFile& file) = 0;
  // The job bag's manifest file; empty when it has none.
  virtual void GetRootFile(IJobBag* jobBag, FVFile& file) = 0;

 protected:
  ~IZEBScriptUtils() = default;
};

#endif  // SOURCE_COMPONENTS_ZEB_IZEBSCRIPTUTILS_H_
