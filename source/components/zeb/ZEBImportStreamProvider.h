// zeb::ImportStreamProvider: hands the resource import one stream after the
// other.
//
// A package provider yields the package's resource snippet files in the one
// order in which resources are imported: swatches, stroke styles,
// character, paragraph and object styles, named grids, mojikumi and kinsoku
// sets. Which of them the package holds is decided when the provider is
// made; a package that holds none of them but holds the nested resources
// package of a job bag made from a whole document yields the nested
// package's. A file that then does not open is reported and passed over, so
// one bad file never silently ends the import of the rest.
//
// Providers are owned by whoever made them; they hold their own references
// to what they were given.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBIMPORTSTREAMPROVIDER_H_
#define SOURCE_COMPONENTS_ZEB_ZEBIMPORTSTREAMPROVIDER_H_

#include <memory>
#include <vector>

#include "platform/host/Stream.h"
#include "platform/host/URI.h"
#include "source/components/zeb/ZEBPackageUtilities.h"

namespace zeb {

class ImportStreamProvider {
 public:
  virtual ~ImportStreamProvider() = default;
  // The next stream with one reference for the caller; null at the end.
  virtual IQzStream* Next() = 0;
};

// Null for a null access or stream.
std::unique_ptr<ImportStreamProvider> CreatePackageStreamProvider(const ZEBSmartPtr<PackageAccess>& access);
// The stream once.
std::unique_ptr<ImportStreamProvider> CreateSingleStreamProvider(IQzStream* stream);
// Each file in turn, opened for reading.
std::unique_ptr<ImportStreamProvider> CreateURIStreamProvider(std::vector<URI> uris);

}  // namespace zeb

#endif  // SOURCE_COMPONENTS_ZEB_ZEBIMPORTSTREAMPROVIDER_H_
