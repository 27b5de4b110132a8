// The XMP record of resource dependencies that ends a resource snippet.
//
// One top-level property, zeb:ResourceList, an unordered array of
// structures, one per resource of the snippet that refers to others:
// zeb:Name (its Self), zeb:Type (empty), and, when it has any,
// zeb:Dependencies, an unordered array of structures {zeb:HRef (the snippet
// entry that holds the dependency), zeb:Name (its Self)}. Nothing in the
// plug-in reads the record back; the import passes over it.
#ifndef SOURCE_COMPONENTS_ZEB_RESOURCEDEPENDENCIES_H_
#define SOURCE_COMPONENTS_ZEB_RESOURCEDEPENDENCIES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "source/components/zeb/ZEBXMP.h"

namespace zeb {

// The record's schema, ours; its prefix is "zeb".
constexpr char kResourceDependencyNamespaceURI[] = "http://ns.example.invalid/zeb/resource-dependencies/1.0/";
constexpr char kResourceDependencyPrefix[] = "zeb";

}  // namespace zeb

// UTF-8 texts throughout.
struct ResourceDependency {
  std::string name;
  std::string type;
  std::string href;
};

struct ResourceDependencyItem {
  std::string name;
  std::string type;
  std::string href;
  std::vector<ResourceDependency> dependencies;
};

// The packet text of the items, in their order, with the toolkit's default
// layout under `options` 0. 0 on success; 1 after the report "Error
// serializing the XMP", with `out` as it was.
uint32_t SerializeResourceDependencies(const std::vector<ResourceDependencyItem>& items, uint32_t options,
                                       std::string& out, zeb::xmp::Toolkit& toolkit = zeb::xmp::DefaultToolkit());

// Appends one item to zeb:ResourceList; throws zeb::xmp::Error.
void AppendResourceDependencyItem(zeb::xmp::Meta& meta, const ResourceDependencyItem& item);

#endif  // SOURCE_COMPONENTS_ZEB_RESOURCEDEPENDENCIES_H_
