#include "platform/host/FileTypes.h"

#include <map>

#include "platform/host/DocumentParts.h"

namespace host {
namespace {

struct FileType {
  WideString current;
  std::vector<WideString> others;
};

std::map<uint32_t, FileType>& Types() {
  static std::map<uint32_t, FileType> types;
  return types;
}

}  // namespace

void ResetFileTypes() {
  Types() = {{311, {WideString(u"fvrf"), {WideString(u"fvrs")}}}, {312, {WideString(u"fvjb"), {}}}};
}

void AddFileExtension(uint32_t fileType, const WideString& extension) {
  Types()[fileType].others.push_back(extension);
}

}  // namespace host

WideString FileTypeRegistry::GetCurrentFileExtension(uint32_t fileType) {
  const auto found = host::Types().find(fileType);
  return found == host::Types().end() ? WideString() : found->second.current;
}

std::vector<WideString> FileTypeRegistry::GetAllFileExtension(uint32_t fileType, bool16 includeCurrent) {
  std::vector<WideString> extensions;
  const auto found = host::Types().find(fileType);
  if (found == host::Types().end()) return extensions;
  if (includeCurrent && !found->second.current.IsEmpty()) extensions.push_back(found->second.current);
  for (const WideString& other : found->second.others) extensions.push_back(other);
  return extensions;
}
