#include "zeblib/PackageEnumerator.h"

#include <memory>

#include "zeblib/PackageUtils.h"

namespace zeblib {

using vendra::tqs::TqPath;

void PackageEnumerator::OnLeftOut(const TqPath&) { package_.leaves_entries_out_ = true; }

bool PackageEnumerator::OnEntry(const TqPath& path) {
  if (path.Size() > kMaxEntryDepth || !IsUsableEntryPath(path)) {
    OnLeftOut(path);
    return true;
  }
  JobBagPackageImpl::Node* node = &package_.root_;
  for (const vendra::tqs::TqPathComponent& component : path) {
    // A file whose name is also a folder's: the walks take the folder.
    if (node->has_entry) package_.leaves_entries_out_ = true;
    JobBagPackageImpl::Node* next = JobBagPackageImpl::FindChild(*node, component.Get());
    if (next == nullptr) {
      auto child = std::make_unique<JobBagPackageImpl::Node>();
      child->name = component.Get();
      child->parent = node;
      next = child.get();
      node->index.emplace(HashNoCase(next->name), next);
      node->children.push_back(std::move(child));
    } else if (!(next->name == component.Get()) && package_.name_clash_.Size() == 0) {
      package_.name_clash_ = path;
    }
    node = next;
  }
  // Of names that differ only in case, the first is the one the tree lists;
  // the other is left out.
  if (!node->has_entry) {
    node->entry = path;
    node->has_entry = true;
  } else {
    package_.leaves_entries_out_ = true;
  }
  if (!node->children.empty()) package_.leaves_entries_out_ = true;
  return true;
}

}  // namespace zeblib
