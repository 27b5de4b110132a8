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

std::u16string LowerASCII(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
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

uint32_t FileTypeRegistry::GetFileTypeInfoIDForFile(const FVFile& file) {
  const std::u16string name = file.GetFileName().Units();
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos) return 0;
  const std::u16string extension = host::LowerASCII(name.substr(dot + 1));
  for (const auto& [type, known] : host::Types()) {
    if (host::LowerASCII(known.current.Units()) == extension) return type;
    for (const WideString& other : known.others) {
      if (host::LowerASCII(other.Units()) == extension) return type;
    }
  }
  return 0;
}
