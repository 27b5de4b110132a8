/*
 * Maps the element types of the DOM to their tags and boss classes. A single constant table feeds
 * both lookups, by type and by tag, so a new element type needs one row and both find it. The
 * table is scanned from the top, and an unknown type or tag gives null, which callers must expect.
 */
#include "platform/host/ScriptIDs.h"

#include "platform/host/HostIDs.h"

namespace host {
namespace {

// Types and tags must be unique, since the first matching row wins. Boss classes need not be: the
// three text and table style types share kStyleBoss, so the class alone does not tell them apart.
constexpr ElementTypeInfo kElementTypes[] = {
    {kDocumentElement, u"Document", kDocumentBoss},
    {kColorElement, u"Color", kColorSwatchBoss},
    {kTintElement, u"Tint", kTintSwatchBoss},
    {kGradientElement, u"Gradient", kGradientSwatchBoss},
    {kGradientStopElement, u"GradientStop", kGradientStopBoss},
    {kMixedInkElement, u"MixedInk", kMixedInkSwatchBoss},
    {kCharacterStyleElement, u"CharacterStyle", kStyleBoss},
    {kParagraphStyleElement, u"ParagraphStyle", kStyleBoss},
    {kTableStyleElement, u"TableStyle", kStyleBoss},
    {kObjectStyleElement, u"ObjectStyle", kObjectStyleBoss},
    {kStrokeStyleElement, u"StrokeStyle", kCustomStrokeStyleBoss},
    {kKinsokuTableElement, u"KinsokuTable", kKinsokuTableBoss},
    {kInkElement, u"Ink", kInkBoss},
};

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and must not be
// freed.
const ElementTypeInfo* FindElementType(ScriptID type) {
  for (const ElementTypeInfo& info : kElementTypes) {
    if (info.type == type) return &info;
  }
  return nullptr;
}

const ElementTypeInfo* FindElementTag(const WideString& tag) {
  for (const ElementTypeInfo& info : kElementTypes) {
    if (tag == WideString(info.tag)) return &info;
  }
  return nullptr;
}

}  // namespace host
