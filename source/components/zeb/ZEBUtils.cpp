/*
 * Finds resource kinds by type ID, tests whether an object belongs to a workspace, and builds and
 * recognises the names of resource files beside a document. Kind lookups walk
 * zeb::ListResourceTypes, whose order is also the order of the files listed for a document. A path
 * is put together from the document's folder, its shortened base name, the kind's suffix and a
 * registered extension. Paths are only computed, without a check that the files exist.
 */
#include "source/components/zeb/ZEBUtils.h"

#include <algorithm>

#include "platform/host/FileTypes.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/ResourceViews.h"
#include "platform/host/Session.h"
#include "platform/host/SwatchUtils.h"
#include "platform/host/Workspace.h"
#include "source/components/zeb/ZEBConversions.h"
#include "source/components/zeb/ZEBRegistration.h"
#include "source/components/zeb/ZEBResourceKinds.h"
#include "zeblib/PackageUtils.h"

using host::QPtr;

namespace {

// Resource names beside a document keep at most this much of its name.
constexpr size_t kMaxBaseNameChars = 32;

// Matches the first unit of a UTF-16 pair; the second lies in 0xDC00 to 0xDFFF and does not match.
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// At most `count` characters, a surrogate pair counting as one.
std::u16string FirstChars(const std::u16string& text, size_t count) {
  size_t at = 0;
  for (size_t taken = 0; taken < count && at < text.size(); ++taken) {
    // With count 2, the units a, D83D, DE00, b take `at` from 0 to 1 to 3, so the pair stays
    // whole. A high surrogate in last place advances by one, which keeps `at` within the text.
    at += IsHighSurrogate(text[at]) && at + 1 < text.size() ? 2 : 1;
  }
  return text.substr(0, at);
}

std::u16string LowerASCII(std::u16string text) {
  for (char16_t& c : text) {
    // Units outside A to Z pass unchanged, so accented capitals still differ from their small
    // forms.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

bool StyleHierarchyLists(IQzUnknown* container, UID uid) {
  // The cast is unchecked: the container must have been queried with a style type ID, as
  // IsWorkspaceResource does before calling this.
  auto* group = static_cast<IStyleGroupManager*>(container);
  UIDList listed(GetDataBase(container));
  group->GetStyleHierarchy(listed, IID_ISTYLEINFO);
  return listed.Location(uid) >= 0;
}

}  // namespace

// ---- Resource kinds and the workspace ----

IZEBResourceType* ZEBUtils::QueryResourceType(uint32_t typeID) {
  for (QPtr<IZEBResourceType>& kind : zeb::ListResourceTypes()) {
    // forget() gives up the list's hold on this kind, so its reference passes to the caller, who
    // must release it.
    if (zeb::ResourceTypeIDOf(kind.get()) == typeID) return kind.forget();
  }
  return nullptr;
}

bool16 ZEBUtils::IsWorkspaceResource(IQzUnknown* workspace, UID uid, uint32_t typeID) {
  // The type ID doubles as the interface ID asked of the workspace, and the casts in the cases
  // below rely on that.
  QPtr<IQzUnknown> container(workspace ? workspace->QueryInterface(typeID) : nullptr);
  if (!container) return kFalse;
  switch (typeID) {
    case zeb::kParagraphStylesTypeID:
    case zeb::kCharacterStylesTypeID:
      return StyleHierarchyLists(container.get(), uid) ? kTrue : kFalse;
    case zeb::kObjectStylesTypeID:
      return static_cast<IObjectStyleGroup*>(container.get())->IndexOf(uid) >= 0 ? kTrue : kFalse;
    case zeb::kSwatchesTypeID: {
      if (static_cast<ISwatchList*>(container.get())->Location(uid) < 0) return kFalse;
      QPtr<ISwatchUtils> utils(static_cast<ISwatchUtils*>(UtilsBoss::QueryUtils(IID_ISWATCHUTILS)));
      // Being listed is not enough here: a protected swatch is refused, and so is any swatch when
      // the utilities are missing.
      return utils && !utils->IsProtected(UIDRef(GetDataBase(workspace), uid)) ? kTrue : kFalse;
    }
    case zeb::kStrokeStylesTypeID: {
      IDataBase* db = GetDataBase(workspace);
      // The excluded class is turned away before the group is asked, so being listed there does
      // not help it.
      if (!db || db->GetClass(uid) == kExcludedStrokeStyleBoss) return kFalse;
      return static_cast<IStrokeStyleGroup*>(container.get())->Find(kStrokeStyleKey, uid);
    }
    default:
      return kFalse;
  }
}

uint32_t ZEBUtils::GetResourceTypeIDForKind(int32_t kind) {
  switch (kind) {
    case 0: return zeb::kParagraphStylesTypeID;
    case 1: return zeb::kCharacterStylesTypeID;
    case 4: return 0x4204;
    case 6: return 0x4207;
    case 10: return zeb::kObjectStylesTypeID;
    // Kind numbers with no type assigned here, such as 2 or 5, give 0.
    default: return 0;
  }
}

// ---- Resource files beside a document ----

QzString ZEBUtils::GetResourceFileName(const FVFile& document, IZEBResourceType* kind) {
  std::u16string base = document.GetFileName().Units();
  // Only the last dot ends the base, so "Book.v2.ext" gives "Book.v2"; a name without a dot is
  // kept whole.
  if (const size_t dot = base.rfind(u'.'); dot != std::u16string::npos) base.erase(dot);
  WideString name(FirstChars(base, kMaxBaseNameChars));
  uint32_t fileType = zeb::kResourceFileTypeID;
  // With no kind, the name has no suffix and takes the extension of the general resource file type
  // set above.
  if (kind) {
    name.Append(kind->GetSuffix().GetText());
    kind->GetFileTypeID(fileType);
  }
  name.Append(WideString(u".")).Append(FileTypeRegistry::GetCurrentFileExtension(fileType));
  return QzString(name, kFalse);
}

FVFile ZEBUtils::GetResourceFile(const FVFile& document, IZEBResourceType* kind) {
  vendra::tqs::TqFile file(document.GetTqFile().GetParentPath());
  file.AppendName(zeb::ToTq(GetResourceFileName(document, kind).GetText()));
  return FVFile(file);
}

void ZEBUtils::GetResourceFiles(const FVFile& document, std::vector<uint32_t>& typeIDs, std::vector<FVFile>& files) {
  for (QPtr<IZEBResourceType>& kind : zeb::ListResourceTypes()) {
    // Both vectors are appended to, not cleared, so entry i of one matches entry i of the other
    // only if they came in with equal lengths.
    typeIDs.push_back(zeb::ResourceTypeIDOf(kind.get()));
    files.push_back(GetResourceFile(document, kind.get()));
  }
}

// Both sides are folded to lower case: an extension registered with
// capitals would otherwise never match anything.
bool16 ZEBUtils::IsResourceFile(const FVFile& file) {
  const std::u16string name = file.GetFileName().Units();
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos) return kFalse;
  // The dot itself is left out, so "Name.ABC" is looked up as "abc".
  const std::u16string extension = LowerASCII(name.substr(dot + 1));
  const std::vector<WideString> registered = FileTypeRegistry::GetAllFileExtension(zeb::kResourceFileTypeID, kTrue);
  return std::any_of(registered.begin(), registered.end(),
                     [&](const WideString& known) { return LowerASCII(known.Units()) == extension; })
             ? kTrue
             : kFalse;
}

bool16 ZEBUtils::AreFileTimesEqual(uint64_t a, uint64_t b) { return zeblib::DosTimesEqual(a, b) ? kTrue : kFalse; }

ZEB_REGISTER_IMPLEMENTATION(ZEBUtils, kZEBUtilsImpl);
