#include "source/components/zeb/ZEBImportStreamProvider.h"

#include <utility>

#include "platform/host/HostIDs.h"
#include "source/components/zeb/ZEBAssert.h"
#include "source/components/zeb/ZEBPackageUtilities.h"
#include "source/components/zeb/ZEBPackageUtils.h"
#include "source/components/zeb/ZEBUtils.h"

namespace zeb {
namespace {

constexpr const char16_t* kSnippetPaths[] = {
    u"resources/swatches.fvds",   u"resources/linestyles.fvds", u"resources/charstyles.fvds",
    u"resources/parastyles.fvds", u"resources/objectstyles.fvds", u"resources/namedgrids.fvds",
    u"resources/mojikumi.fvds",   u"resources/kinsoku.fvds",
};

constexpr char kUnreadable[] = "ImportStreamProvider: a resource file does not open and is passed over";

// Opens item after item, passing over those that do not open.
template <class Item, class Open>
IQzStream* NextThatOpens(const std::vector<Item>& items, size_t& next, Open open) {
  while (next < items.size()) {
    if (IQzStream* stream = open(items[next++])) return stream;
    ReportAssertion(kUnreadable, __FILE__, __LINE__);
  }
  return nullptr;
}

class PackageStreamProvider final : public ImportStreamProvider {
 public:
  explicit PackageStreamProvider(ZEBSmartPtr<PackageAccess> access) : access_(std::move(access)) {
    ListSnippets();
    if (paths_.empty()) OpenResourcesPackage();
  }
  IQzStream* Next() override {
    return NextThatOpens(paths_, next_, [this](const FVPath& path) { return access_->OpenInputStream(path); });
  }

 private:
  void ListSnippets() {
    for (const char16_t* path : kSnippetPaths) {
      if (access_->Exists(FVPath(WideString(path)))) paths_.emplace_back(WideString(path));
    }
  }
  // A job bag with no snippets of its own may hold them in its nested
  // resources package; the outer package stays open while it is read.
  void OpenResourcesPackage() {
    const FVPath nested{WideString(kResourcesPackagePath)};
    if (!access_->Exists(nested)) return;
    host::QPtr<IQzStream> stream(access_->OpenInputStream(nested));
    ZEBSmartPtr<PackageAccess> inner = OpenPackageAccessForStream(stream.get());
    if (!inner) return;
    outer_ = std::move(access_);
    access_ = std::move(inner);
    ListSnippets();
  }

  ZEBSmartPtr<PackageAccess> outer_;
  ZEBSmartPtr<PackageAccess> access_;
  std::vector<FVPath> paths_;
  size_t next_ = 0;
};

class SingleStreamProvider final : public ImportStreamProvider {
 public:
  explicit SingleStreamProvider(IQzStream* stream) : stream_(stream, IID_IQZSTREAM) {}
  IQzStream* Next() override { return stream_.forget(); }

 private:
  host::QPtr<IQzStream> stream_;
};

class URIStreamProvider final : public ImportStreamProvider {
 public:
  explicit URIStreamProvider(std::vector<URI> uris) : uris_(std::move(uris)) {}
  IQzStream* Next() override {
    return NextThatOpens(uris_, next_, [](const URI& uri) { return OpenFileStream(uri, kFileStreamRead); });
  }

 private:
  std::vector<URI> uris_;
  size_t next_ = 0;
};

}  // namespace

std::unique_ptr<ImportStreamProvider> CreatePackageStreamProvider(const ZEBSmartPtr<PackageAccess>& access) {
  if (!access) return nullptr;
  return std::make_unique<PackageStreamProvider>(access);
}

std::unique_ptr<ImportStreamProvider> CreateSingleStreamProvider(IQzStream* stream) {
  if (!stream) return nullptr;
  return std::make_unique<SingleStreamProvider>(stream);
}

std::unique_ptr<ImportStreamProvider> CreateURIStreamProvider(std::vector<URI> uris) {
  return std::make_unique<URIStreamProvider>(std::move(uris));
}

}  // namespace zeb
