#include "platform/host/StringTable.h"

#include <map>

#include "platform/host/DocumentParts.h"

namespace host {
namespace {

std::map<WideString, WideString>& Table() {
  static std::map<WideString, WideString> table;
  return table;
}

}  // namespace

void ResetStringTable() {
  Table() = {
      {WideString(u"ZEB swatches suffix"), WideString(u"_Swatches")},
      {WideString(u"ZEB stroke styles suffix"), WideString(u"_StrokeStyles")},
      {WideString(u"ZEB paragraph styles suffix"), WideString(u"_ParagraphStyles")},
      {WideString(u"ZEB character styles suffix"), WideString(u"_CharacterStyles")},
      {WideString(u"ZEB object styles suffix"), WideString(u"_ObjectStyles")},
      {WideString(u"pi_for_SnippetFVX"), WideString(u"fvx")},
      {WideString(u"pi_for_SnippetType"), WideString(u"SnippetType")},
  };
}

void SetTranslation(const WideString& key, const WideString& text) { Table()[key] = text; }

}  // namespace host

WideString StringTable::Translate(const WideString& key) {
  const auto found = host::Table().find(key);
  return found == host::Table().end() ? key : found->second;
}

QzString StringTable::TranslateToQzString(const WideString& key) { return QzString(Translate(key), kTrue); }
