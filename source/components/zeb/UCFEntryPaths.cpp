#include "source/components/zeb/UCFEntryPaths.h"

#include <string_view>

#include "platform/tqs/CoreFileUtils.h"
#include "platform/tqs/TqPath.h"

namespace zeb {
namespace {

using vendra::tqs::TqPath;
using vendra::tqs::TqPathComponent;

bool IsSafeComponent(std::string_view part) {
  return !part.empty() && part != "." && part != ".." &&
         part.find_first_of(std::string_view("\\:\0", 3)) == std::string_view::npos;
}

}  // namespace

bool IsSafeUCFEntryName(const std::string& name) {
  std::string_view rest(name);
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (rest.empty()) return false;
  while (true) {
    const size_t slash = rest.find('/');
    if (!IsSafeComponent(rest.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    rest.remove_prefix(slash + 1);
  }
}

FVFile UCFEntryTarget(const FVFile& folder, const std::string& name) {
  TqPath path = folder.GetTqFile().GetPath();
  std::string_view rest(name);
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (!part.empty()) path.Append(TqPathComponent(vendra::tqs::UTF8ToTqString(part)));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return vendra::tqs::TqFile(path);
}

std::string UCFEntryNameFor(const FVFile& folder, const FVFile& file) {
  const TqPath top = vendra::tqs::CoreFileUtils::AbsolutePath(folder.GetTqFile());
  const TqPath path = vendra::tqs::CoreFileUtils::AbsolutePath(file.GetTqFile());
  if (path.Size() <= top.Size() || !(path.Subpath(0, top.Size()) == top)) return std::string();
  std::string name;
  for (size_t i = top.Size(); i < path.Size(); ++i) {
    const std::string part = vendra::tqs::ToUTF8(path.GetComponent(i).Get());
    if (!IsSafeComponent(part)) return std::string();
    if (!name.empty()) name += '/';
    name += part;
  }
  return name;
}

}  // namespace zeb
