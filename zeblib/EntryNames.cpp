/*
 * Keeps taken names in one map whose keys are compared without regard to case, with a key for each
 * folder prefix as well as for the file: "Dir/Sub/a" takes "Dir", "Dir/Sub" and "Dir/Sub/a". Add
 * runs ClashOf over the whole path before it inserts, so a refused path leaves no prefixes behind.
 */
#include "zeblib/EntryNames.h"

#include "zeblib/PackageUtils.h"

namespace zeblib {
namespace {

using vendra::tqs::kTqPathSlash;
using vendra::tqs::TqPath;
using vendra::tqs::TqString;

// The "/" texts of the path's folders, then of the path itself.
template <class Visit>
bool ForEachPrefix(const TqPath& path, Visit visit) {
  TqString prefix;
  for (size_t i = 0; i < path.Size(); ++i) {
    if (i > 0) prefix.Append(u'/');
    prefix.Append(path.GetComponent(i).Get());
    if (!visit(prefix, i + 1 == path.Size())) return false;
  }
  return true;
}

}  // namespace

bool EntryNameSet::LessNoCase::operator()(const TqString& a, const TqString& b) const {
  return CompareNoCase(a, b) < 0;
}

TqPath EntryNameSet::ClashOf(const TqPath& path) const {
  TqPath clash;
  ForEachPrefix(path, [&](const TqString& prefix, bool last) {
    auto found = names_.find(prefix);
    if (found == names_.end()) return true;
    // Only a folder on the way, spelled identically, may be shared. After "Dir/x", "Dir/y" passes,
    // "dir/y" clashes with "Dir", and a second "Dir/x" clashes with itself.
    if (!last && found->second.folder && found->second.spelling == prefix) return true;
    clash = TqPath(found->second.spelling, kTqPathSlash);
    return false;
  });
  return clash;
}

bool EntryNameSet::Add(const TqPath& path) {
  if (path.Size() == 0 || ClashOf(path).Size() != 0) return false;
  ForEachPrefix(path, [&](const TqString& prefix, bool last) {
    // Folders already taken stay as they are, since emplace does not overwrite.
    names_.emplace(prefix, Taken{prefix, !last});
    return true;
  });
  return true;
}

TqPath EntryNameSet::SpelledAsTaken(const TqPath& path) const {
  TqPath spelled;
  TqString prefix;
  for (size_t i = 0; i < path.Size(); ++i) {
    TqString name = path.GetComponent(i).Get();
    if (i + 1 < path.Size()) {
      TqString folder = prefix;
      if (i > 0) folder.Append(u'/');
      folder.Append(name);
      auto found = names_.find(folder);
      if (found != names_.end() && found->second.folder) {
        folder = found->second.spelling;
        // The folder text has i + 1 components, so component i is its own name.
        name = TqPath(folder, kTqPathSlash).GetComponent(i).Get();
      }
      prefix = folder;
    }
    spelled.Append(vendra::tqs::TqPathComponent(name));
  }
  return spelled;
}

void EntryNameSet::Remove(const TqPath& path) {
  auto found = names_.find(path.GetPath(kTqPathSlash));
  // Folders stay because other files may still lie below them.
  if (found != names_.end() && !found->second.folder) names_.erase(found);
}

}  // namespace zeblib
