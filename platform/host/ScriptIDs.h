// The script vocabulary of documents: element types, their tags as FVX
// writes them, the classes of their objects, and the attribute IDs.
//
// An element type is a four-character code. Each kind of object in a
// document has one, one tag ("Color"), and one class of boss; character and
// paragraph styles share their class and differ only in their type.
#ifndef PLATFORM_HOST_SCRIPTIDS_H_
#define PLATFORM_HOST_SCRIPTIDS_H_

#include <optional>

#include "platform/host/Types.h"
#include "platform/host/WideString.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

// Element types.
constexpr ScriptID kDocumentElement = FourCC("Docu");
constexpr ScriptID kColorElement = FourCC("colr");
constexpr ScriptID kTintElement = FourCC("tint");
constexpr ScriptID kGradientElement = FourCC("grad");
constexpr ScriptID kGradientStopElement = FourCC("gstp");
constexpr ScriptID kMixedInkElement = FourCC("MxSw");
constexpr ScriptID kCharacterStyleElement = FourCC("ChSt");
constexpr ScriptID kParagraphStyleElement = FourCC("PaSt");
// A style of the style class that is neither kind, as other styles are.
constexpr ScriptID kTableStyleElement = FourCC("TbSt");
constexpr ScriptID kObjectStyleElement = FourCC("ObSt");
constexpr ScriptID kStrokeStyleElement = FourCC("StSt");
constexpr ScriptID kKinsokuTableElement = FourCC("KnSt");
// An ink of the document's ink list; inks are named after their spot colours.
constexpr ScriptID kInkElement = FourCC("cink");

// Attributes. "Self" names an element within its database.
constexpr ScriptID kSelfAttribute = FourCC("Self");
constexpr ScriptID kNameAttribute = FourCC("pnam");
constexpr ScriptID kColorSpaceAttribute = FourCC("clsp");
constexpr ScriptID kColorValueAttribute = FourCC("clvl");
constexpr ScriptID kTintValueAttribute = FourCC("tnvl");
constexpr ScriptID kStopLocationAttribute = FourCC("stpl");
constexpr ScriptID kStrokeWeightAttribute = FourCC("stwt");
// References between resources.
constexpr ScriptID kBaseColorAttribute = FourCC("bclr");
constexpr ScriptID kStopColorAttribute = FourCC("stpc");
constexpr ScriptID kBasedOnAttribute = FourCC("basd");
constexpr ScriptID kFillColorAttribute = FourCC("fcol");
constexpr ScriptID kParagraphStyleAttribute = FourCC("pstl");
constexpr ScriptID kStrokeStyleAttribute = FourCC("strk");
constexpr ScriptID kKinsokuAttribute = FourCC("kins");
constexpr ScriptID kMixedInksAttribute = FourCC("mxim");
constexpr ScriptID kMixedSpotsAttribute = FourCC("mxsp");
constexpr ScriptID kMixedInkNamesAttribute = FourCC("mxnm");
constexpr ScriptID kMixedSpotNamesAttribute = FourCC("mxsn");

namespace host {

struct ElementTypeInfo {
  ScriptID type = 0;
  const char16_t* tag = nullptr;
  ClassID cls = 0;
};

// Null for a type the host does not know.
const ElementTypeInfo* FindElementType(ScriptID type);
const ElementTypeInfo* FindElementTag(const WideString& tag);

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_SCRIPTIDS_H_
