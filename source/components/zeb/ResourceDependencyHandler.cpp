#include "source/components/zeb/ResourceDependencyHandler.h"

#include <algorithm>

#include "platform/host/HostIDs.h"
#include "source/components/zeb/ResourceDependencies.h"
#include "source/components/zeb/ZEBAssert.h"

using host::QPtr;

void ResourceDependencyHandler::Clear() {
  references_.clear();
  order_.clear();
}

void ResourceDependencyHandler::AddDependency(IQzUnknown* element, IQzUnknown* referenced) {
  QPtr<IDOMElement> from(element, IID_IDOMELEMENT);
  QPtr<IDOMElement> to(referenced, IID_IDOMELEMENT);
  if (!from || !to) return;
  auto [entry, added] = references_.try_emplace(from.get());
  if (added) {
    order_.push_back(from.get());
    entry->second.element = std::move(from);
  }
  entry->second.depResources.push_back(std::move(to));
}

void ResourceDependencyHandler::KeepOnly(const std::function<bool(IDOMElement*)>& keep) {
  std::erase_if(order_, [&](IDOMElement* key) {
    if (keep(key)) return false;
    references_.erase(key);
    return true;
  });
  for (IDOMElement* key : order_) {
    std::erase_if(references_.at(key).depResources, [&](const QPtr<IDOMElement>& d) { return !keep(d.get()); });
  }
}

std::vector<IDOMElement*> ResourceDependencyHandler::ReferencedElements() const {
  std::vector<IDOMElement*> elements;
  for (IDOMElement* key : order_) {
    elements.push_back(key);
    for (const QPtr<IDOMElement>& dependency : references_.at(key).depResources) elements.push_back(dependency.get());
  }
  return elements;
}

const ResourceMetaInfo* ResourceDependencyHandler::FindMetaInfo(IDOMElement* element) const {
  const auto found = std::find_if(metaInfoArray_.begin(), metaInfoArray_.end(),
                                  [&](const ResourceMetaInfo& info) { return info.element.get() == element; });
  return found == metaInfoArray_.end() ? nullptr : &*found;
}

bool ResourceDependencyHandler::WriteDependencies(IFVXOutput* out, const std::vector<IDOMElement*>& elements) {
  if (references_.empty()) return false;
  bool missing = false;
  std::vector<ResourceDependencyItem> items;
  for (IDOMElement* element : elements) {
    const auto entry = references_.find(element);
    if (entry == references_.end()) continue;
    const ResourceMetaInfo* info = FindMetaInfo(element);
    ZEB_ASSERT(info, "i != metaInfoArray.end()");
    if (!info) return true;
    ResourceDependencyItem item{info->name, info->type, info->href, {}};
    const std::vector<QPtr<IDOMElement>>& depResources = entry->second.depResources;
    ZEB_ASSERT(!depResources.empty(), "!depResources.empty()");
    for (const QPtr<IDOMElement>& dependency : depResources) {
      const ResourceMetaInfo* target = FindMetaInfo(dependency.get());
      ZEB_ASSERT(target, "i != metaInfoArray.end()");
      // A reference to something no snippet carries says nothing about
      // where to find it; the rest of the record still holds.
      if (!target) {
        missing = true;
        continue;
      }
      item.dependencies.push_back({target->name, target->type, target->href});
    }
    items.push_back(std::move(item));
  }
  if (items.empty() || !out) return missing;
  std::string packet;
  if (SerializeResourceDependencies(items, 0, packet, *toolkit_) == 0) {
    out->WriteText(WideString::FromUTF8(packet), 1, 0);
  }
  return missing;
}
