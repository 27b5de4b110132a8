// ZEBPackageUtils: the IZEBPackageUtils service, without state of its own,
// and the file streams that other parts of the plug-in open through it.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBPACKAGEUTILS_H_
#define SOURCE_COMPONENTS_ZEB_ZEBPACKAGEUTILS_H_

#include <cstdint>

#include "source/components/zeb/IZEBPackageUtils.h"

namespace zeb {

// Modes of OpenFileStream: bit 1 (value 2) writes, otherwise it reads.
constexpr uint32_t kFileStreamRead = 1;
constexpr uint32_t kFileStreamWrite = 2;

// A file stream on the file of a "file" URI, with the host's type and
// creator "????". Writing creates the file or truncates the one there is,
// so a shorter rewrite leaves no old bytes behind. Null for any other URI
// and for a file that cannot be opened.
IQzStream* OpenFileStream(const URI& uri, uint32_t mode);

}  // namespace zeb

class ZEBPackageUtils final : public CQzUnknown<IZEBPackageUtils> {
 public:
  explicit ZEBPackageUtils(IQzUnknown* boss) : CQzUnknown<IZEBPackageUtils>(boss) {}

  ZEBSmartPtr<zeb::PackageAccess> OpenPackage(const URI& uri, bool16 create, const char* mediaType) override;
  ZEBSmartPtr<zeb::PackageAccess> OpenPackageFile(const FVFile& file) override;
  ZEBSmartPtr<zeb::PackageAccess> CreatePackageWriter(IQzStream* stream, const char* mediaType) override;
  IJobBag* OpenJobBag(const URI& uri, bool16 fromCache, bool16 manifestFile) override;
  IJobBag* CreateJobBag(const URI& uri, bool16 withPackage) override;
  IJobBag* CreatePackagedJobBag(const URI& uri) override;
  bool16 IsJobBagOpenForEdit(const URI& uri) override;
  std::unique_ptr<zeb::ImportStreamProvider> CreateURIStreamProvider(const std::vector<URI>& uris) override;
  std::unique_ptr<zeb::ImportStreamProvider> CreatePackageStreamProvider(const URI& uri) override;
  std::unique_ptr<zeb::ImportStreamProvider> CreateStreamProvider(IQzStream* stream) override;
  FVPath& GetManifestPath(FVPath& out) override;
  IJobBagManager* GetJobBagManager() override;
  IQzStream* OpenFileStream(const URI& uri, uint32_t mode) override;
  uint64_t GetModificationTime(const URI& uri) override;
  bool16 CopyStream(IQzStream* source, IQzStream* destination) override;
  ZEBSmartPtr<Exporter>& CreateExporter(ZEBSmartPtr<Exporter>& out) override;
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBPACKAGEUTILS_H_
