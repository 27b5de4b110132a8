/*
 * Puts host-typed fronts over the library's exporter and packagers: arguments are converted on the
 * way in, and library results become kTrue or kFalse on the way out. One template carries the
 * calls that exporter and packager share, and the exporter adds the call that names the
 * destination. Adding a file gives the caller a host stream over the library's entry, and adding a
 * nested job bag gives another packager front, so nesting can repeat.
 */
#include "source/components/zeb/ZEBPackagers.h"

#include <utility>

#include "source/components/zeb/ZEBConversions.h"
#include "source/components/zeb/ZEBStreamAdapters.h"
#include "zeblib/JobBagExporter.h"

namespace zeb {
namespace {

// Front is the host interface to implement and Library the object behind it. Library must offer
// AddFile, AddNestedJobBag and End with matching arguments, as the bodies are compiled once for
// each pair.
template <class Front, class Library>
class PackagerFront : public Front {
 public:
  explicit PackagerFront(zeblib::SmartPtr<Library> library) : library_(std::move(library)) {}

  bool16 AddFile(const WideString& id, const FVPath& path, const WideString& userCategory, bool16 compress,
                 bool16 registerAsset, IQzStream*& stream) override;
  bool16 AddNestedJobBag(const WideString& id, const FVPath& path, const WideString& userCategory,
                         bool16 registerAsset, ZEBSmartPtr<IZEBPackageUtils::Packager>& packager) override;
  // A bool16 is compared with kFalse instead of being passed on, so that any nonzero value counts
  // as true.
  bool16 End(bool16 commit) override { return library_->End(commit != kFalse).IsOk() ? kTrue : kFalse; }

 protected:
  zeblib::SmartPtr<Library> library_;
};

using PackagerImpl = PackagerFront<IZEBPackageUtils::Packager, zeblib::JobBagPackager>;

class ExporterImpl final : public PackagerFront<IZEBPackageUtils::Exporter, zeblib::JobBagExporter> {
 public:
  using PackagerFront::PackagerFront;

  bool16 Begin(const URI& destination, const IZEBPackageUtils::ExportOptions& options) override {
    zeblib::URI target;
    // A destination that does not convert fails here, before the library's exporter has been
    // touched.
    if (!ToLib(destination, target)) return kFalse;
    zeblib::ExportOptions libOptions;
    libOptions.ucf = options.ucf != kFalse;
    return library_->Begin(target, libOptions).IsOk() ? kTrue : kFalse;
  }
};

template <class Front, class Library>
bool16 PackagerFront<Front, Library>::AddFile(const WideString& id, const FVPath& path,
                                              const WideString& userCategory, bool16 compress,
                                              bool16 registerAsset, IQzStream*& stream) {
  // The entry before is finished first: the library refuses to go on while
  // its stream is still held, and the caller hands it back to be replaced.
  if (IQzStream* old = std::exchange(stream, nullptr)) old->Release();
  // From here stream is null until the last step sets it, so a caller that gets kFalse holds no
  // stream to release.
  zeblib::SmartPtr<zeblib::OutputStream> entry;
  if (library_->AddFile(ToTq(id), path, ToTq(userCategory), compress != kFalse, registerAsset != kFalse, entry)
          .Failed()) {
    return kFalse;
  }
  // An entry without a stream would be registered empty.
  stream = CreateQzStreamForZEBLibOutputStream(entry.Get());
  return stream ? kTrue : kFalse;
}

template <class Front, class Library>
bool16 PackagerFront<Front, Library>::AddNestedJobBag(const WideString& id, const FVPath& path,
                                                      const WideString& userCategory, bool16 registerAsset,
                                                      ZEBSmartPtr<IZEBPackageUtils::Packager>& packager) {
  zeblib::SmartPtr<zeblib::JobBagPackager> nested;
  // Success without an object counts as failure too, so a front is never built over null. The
  // caller's packager is replaced only when everything has worked.
  if (library_->AddNestedJobBag(ToTq(id), path, ToTq(userCategory), registerAsset != kFalse, nested).Failed() ||
      !nested) {
    return kFalse;
  }
  packager = zeblib::MakeSmart<PackagerImpl>(std::move(nested));
  return kTrue;
}

}  // namespace

ZEBSmartPtr<IZEBPackageUtils::Exporter> CreateExporter() {
  zeblib::SmartPtr<zeblib::JobBagExporter> exporter = zeblib::JobBagExporter::Create();
  if (!exporter) return nullptr;
  return zeblib::MakeSmart<ExporterImpl>(std::move(exporter));
}

}  // namespace zeb
