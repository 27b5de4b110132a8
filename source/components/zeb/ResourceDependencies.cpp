#include "source/components/zeb/ResourceDependencies.h"

#include <exception>

#include "source/components/zeb/ZEBAssert.h"

namespace {

constexpr char kResourceList[] = "ResourceList";

void SetField(zeb::xmp::Meta& meta, const std::string& structPath, const char* field, const std::string& value) {
  meta.SetProperty(zeb::kResourceDependencyNamespaceURI,
                   zeb::xmp::ComposeStructFieldPath(structPath, zeb::kResourceDependencyPrefix, field), value, 0);
}

}  // namespace

void AppendResourceDependencyItem(zeb::xmp::Meta& meta, const ResourceDependencyItem& item) {
  using namespace zeb::xmp;
  constexpr const char* ns = zeb::kResourceDependencyNamespaceURI;
  meta.AppendArrayItem(ns, kResourceList, kPropArrayIsUnordered, nullptr, kPropValueIsStruct);
  const std::string itemPath = ComposeArrayItemPath(kResourceList, kLastItem);
  SetField(meta, itemPath, "Name", item.name);
  SetField(meta, itemPath, "Type", item.type);
  if (item.dependencies.empty()) return;
  const std::string dependencies = ComposeStructFieldPath(itemPath, zeb::kResourceDependencyPrefix, "Dependencies");
  for (const ResourceDependency& dependency : item.dependencies) {
    meta.AppendArrayItem(ns, dependencies, kPropArrayIsUnordered, nullptr, kPropValueIsStruct);
    const std::string dependencyPath = ComposeArrayItemPath(dependencies, kLastItem);
    SetField(meta, dependencyPath, "HRef", dependency.href);
    SetField(meta, dependencyPath, "Name", dependency.name);
  }
}

uint32_t SerializeResourceDependencies(const std::vector<ResourceDependencyItem>& items, uint32_t options,
                                       std::string& out, zeb::xmp::Toolkit& toolkit) {
  try {
    toolkit.RegisterNamespace(zeb::kResourceDependencyNamespaceURI, zeb::kResourceDependencyPrefix);
    std::unique_ptr<zeb::xmp::Meta> meta = toolkit.NewMeta();
    for (const ResourceDependencyItem& item : items) AppendResourceDependencyItem(*meta, item);
    out = meta->Serialize(options, 0, "", "", 0);
    return 0;
  } catch (const std::exception&) {
    ZEB_ASSERT(false, "Error serializing the XMP");
    return 1;
  }
}
