// The UCF package service (IUCFPackageUtils): handles over the UCF package
// library's packages, host streams over their entries, and packing and
// unpacking of whole folders.
//
// Every operation holds the service's one recursive lock (UCFLock.h).
// Library failures never leave the service; their codes become the
// service's error values (MapPackageError). The XML parser that packages
// read their properties with lives as long as the module, and the service
// hands it to the library's factory only while the host's shared parser is
// bound: without it a package would find its properties document empty
// and a commit would write that over the document.
#ifndef SOURCE_COMPONENTS_ZEB_UCFPACKAGEUTILS_H_
#define SOURCE_COMPONENTS_ZEB_UCFPACKAGEUTILS_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "pkg/IPackage.h"
#include "pkg/PkgHexStrings.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "platform/host/Unknown.h"
#include "source/components/zeb/IUCFPackageUtils.h"
#include "source/components/zeb/UCFXferBytes.h"

namespace zeb {

// The service's value for a library code; 1 for any code it does not list.
uint32_t MapPackageError(int32_t code);

}  // namespace zeb

class UCFPackageUtils : public CQzUnknown<IUCFPackageUtils> {
 public:
  // The service's handles.
  class PrivatePackageRef : public PackageRef {
   public:
    std::shared_ptr<pkg::IPackage> fPackage;
    uint32_t fOpenMode = 0;  // 18 created, 1 opened
    bool16 fTrackEntries = kFalse;
    std::vector<WideString> fTrackedNames;
    // Shared with the package's entry writers, which outlive no commit.
    std::shared_ptr<UCFWriteFailures> fWriteFailures{new UCFWriteFailures};

    bool IsOutput() const { return (fOpenMode & pkg::kPkgModeOut) != 0; }
  };

  explicit UCFPackageUtils(IQzUnknown* boss);
  ~UCFPackageUtils() override;

  PackageRef* CreatePackageOnStream(IQzStream* stream, const vendra::tqs::TqString& mediaType,
                                    bool16 trackEntries, uint32_t* error) override;
  PackageRef* CreatePackage(const FVFile& file, const vendra::tqs::TqString& mediaType,
                            bool16 trackEntries, uint32_t* error) override;
  IQzStream* CreateEntryStream(PackageRef* package, const WideString& name, uint32_t method,
                               const IUCFStreamProperty::Properties* properties) override;
  uint32_t ClosePackage(PackageRef* package) override;
  uint32_t AbortPackage(PackageRef* package) override;
  PackageRef* OpenPackageOnStream(IQzStream* stream, uint32_t* error) override;
  PackageRef* OpenPackage(const FVFile& file, uint32_t* error) override;
  IQzStream* OpenEntryStream(PackageRef* package, const WideString& name) override;
  uint32_t PackDirectory(const FVFile& folder, const FVFile& packageFile, const WideString& mediaType,
                         bool16 overwrite) override;
  uint32_t ExtractPackage(const FVFile& packageFile, const FVFile& folder) override;
  bool16 HasEntry(PackageRef* package, const WideString& name) override;
  bool16 IsValidPackage(const FVFile& file) override;
  uint32_t Reserved() override { return 0; }
  bool16 AddFile(PackageRef* package, const FVFile& file, const WideString& name) override;
  uint32_t SetPackageProperty(PackageRef* package, const WideString& text) override;

 private:
  static PrivatePackageRef* Private(PackageRef* package);
  // A host stream object of the class over a new UCFXferBytes on `stream`.
  IQzStream* MakeEntryStream(ClassID cls, std::shared_ptr<pkg::IPkgStream> stream, uint32_t mode,
                             const PrivatePackageRef& ref);
  void WriteManifest(PrivatePackageRef& ref);
  uint32_t PackInto(const FVFile& folder, const FVFile& packageFile, const FVFile& skip,
                    const WideString& mediaType);
  uint32_t ExtractEntries(pkg::IPackage& package, const FVFile& folder);
  bool HasXMLParser() const;

  pkg::zip::ZipPackageFactory* fFactory;
  pkg::BasePkgHexStrings* fHexStrings;
};

#endif  // SOURCE_COMPONENTS_ZEB_UCFPACKAGEUTILS_H_
