// The table of resource kinds, and finding the kinds the host knows.
//
// The table is the one place that names each kind's implementation, type
// ID, snippet file, element name and suffix key. The registered kinds are
// the providers of kZEBResourceTypeService in the service registry's order.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBRESOURCEKINDS_H_
#define SOURCE_COMPONENTS_ZEB_ZEBRESOURCEKINDS_H_

#include <cstdint>
#include <vector>

#include "platform/host/Types.h"
#include "platform/host/Unknown.h"
#include "source/components/zeb/IZEBResourceType.h"
#include "source/components/zeb/ZEBIDs.h"

namespace zeb {

constexpr uint32_t kSwatchesTypeID = 0x1F02;
constexpr uint32_t kStrokeStylesTypeID = 0x5A05;
constexpr uint32_t kParagraphStylesTypeID = 0xCA0C;
constexpr uint32_t kCharacterStylesTypeID = 0xCA0D;
constexpr uint32_t kObjectStylesTypeID = 0x1B924;

// Resource files beside a document.
constexpr uint32_t kResourceFileTypeID = 311;
constexpr char kResourceFolder[] = "resources/";

struct ResourceKind {
  ImplementationID implementation;
  uint32_t typeID;
  const char* fileName;
  const char16_t* elementName;
  const char16_t* suffixKey;
};

inline constexpr ResourceKind kResourceKinds[5] = {
    {kZEBCharacterStylesResTypeImpl, kCharacterStylesTypeID, "charstyles.fvds", u"CharacterStyle",
     u"ZEB character styles suffix"},
    {kZEBParagraphStylesResTypeImpl, kParagraphStylesTypeID, "parastyles.fvds", u"ParagraphStyle",
     u"ZEB paragraph styles suffix"},
    {kZEBObjectStylesResTypeImpl, kObjectStylesTypeID, "objectstyles.fvds", u"ObjectStyle",
     u"ZEB object styles suffix"},
    {kZEBStrokeStylesResTypeImpl, kStrokeStylesTypeID, "linestyles.fvds", u"StrokeStyle",
     u"ZEB stroke styles suffix"},
    {kZEBSwatchesResTypeImpl, kSwatchesTypeID, "swatches.fvds", u"Swatch", u"ZEB swatches suffix"},
};

// Null for a type ID that no kind has.
const ResourceKind* FindResourceKind(uint32_t typeID);

// Every registered kind, one reference each, in the registry's order.
std::vector<host::QPtr<IZEBResourceType>> ListResourceTypes();

uint32_t ResourceTypeIDOf(IZEBResourceType* kind);

}  // namespace zeb

#endif  // SOURCE_COMPONENTS_ZEB_ZEBRESOURCEKINDS_H_
