// ZEBScriptProvider (IScriptProvider, kZEBScriptProviderImpl): the
// plug-in's script methods.
//
//   "SVpk" packs the folder "SVfo" into the UCF package "SVif", with the
//          media type "SVmt" for requests of script version 6.0 and later
//          (else, or without it, kDefaultPackageMediaType); an existing
//          package is replaced once the new one is complete.
//   "SVui" unpacks the package "SVif" into the folder "fldr".
//   "imRs" imports the resource file "kfil" into the target's document.
//
// Results are the error codes of the operations called: the UCF service's
// values for "SVpk" and "SVui", the script utilities' codes for "imRs",
// and the host script utility's codes for a missing or unusable
// parameter, in which case nothing is done. A package target that is a
// folder, or lies inside the folder being packed, is an unusable "SVif".
// Other methods are left to the base. The provider keeps nothing between
// calls.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBSCRIPTPROVIDER_H_
#define SOURCE_COMPONENTS_ZEB_ZEBSCRIPTPROVIDER_H_

#include "platform/host/Files.h"
#include "platform/host/ScriptProvider.h"
#include "platform/host/ScriptRequestData.h"

namespace zeb {

constexpr ScriptID kPackMethod = FourCC("SVpk");
constexpr ScriptID kUnpackMethod = FourCC("SVui");
constexpr ScriptID kImportResourcesMethod = FourCC("imRs");
constexpr ScriptID kFolderToPackParameter = FourCC("SVfo");
constexpr ScriptID kPackageFileParameter = FourCC("SVif");
constexpr ScriptID kMediaTypeParameter = FourCC("SVmt");
constexpr ScriptID kTargetFolderParameter = FourCC("fldr");
constexpr ScriptID kResourceFileParameter = FourCC("kfil");

constexpr char16_t kDefaultPackageMediaType[] = u"application/vnd.vendra.folvane-fvml-package";
// The first script version that offers "SVmt".
constexpr ScriptVersion kMediaTypeParameterVersion{6, 0};

}  // namespace zeb

class ZEBScriptProvider final : public CScriptProvider {
 public:
  explicit ZEBScriptProvider(IQzUnknown* boss) : CScriptProvider(boss) {}
  ~ZEBScriptProvider() override = default;

  HostError HandleMethod(ScriptID method, IScriptRequestData* request, IScript* target) override;

 private:
  HostError HandlePackageMethod(IScriptRequestData* request, IScript* target);
  HostError HandleUnpackMethod(IScriptRequestData* request);
  HostError HandleImportMethod(IScriptRequestData* request, IScript* target);
  // 0 with the file, else the script utility's code for the parameter.
  static HostError GetFileParameter(IScriptRequestData* request, FVFile& out, ScriptID parameter);
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBSCRIPTPROVIDER_H_
