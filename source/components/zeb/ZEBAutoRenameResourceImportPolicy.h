// ZEBAutoRenameResourceImportPolicy (kZEBAutoRenameImportPolicyBoss): an
// import policy that can bring in a resource clashing with an existing one
// of the same name under a free numbered name ("Blue 2", "Blue 3", ...).
//
// Within an import it behaves as "keep what exists": the host's matching
// finds the existing resource of the same name, which stays as it is, and
// what is created is added to its parent. The renaming lives in
// OnElementCreateWithName, which no import of the host calls: a caller that
// wants resources renamed drives the policy itself, element by element.
// There, an incoming resource that meets a different one of its name meets
// instead the first numbered name whose resource is identical to it, or is
// created under the first free one; the names given are remembered, and an
// ink follows its spot colour's new name.
//
// The policy holds one reference to each resource kind it has looked up.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBAUTORENAMERESOURCEIMPORTPOLICY_H_
#define SOURCE_COMPONENTS_ZEB_ZEBAUTORENAMERESOURCEIMPORTPOLICY_H_

#include <map>
#include <vector>

#include "platform/host/Unknown.h"
#include "source/components/zeb/IZEBResourceType.h"
#include "source/components/zeb/ZEBImportPolicy.h"

class ZEBAutoRenameResourceImportPolicy final : public ZEBImportPolicy {
 public:
  struct RenameRecord {
    QzString newName;
    UID uid = kInvalidUID;
  };
  struct QzStringLess {
    bool operator()(const QzString& a, const QzString& b) const { return a.GetText() < b.GetText(); }
  };
  using RenameMap = std::map<QzString, RenameRecord, QzStringLess>;

  explicit ZEBAutoRenameResourceImportPolicy(IQzUnknown* boss);
  ~ZEBAutoRenameResourceImportPolicy() override;

  void OnElementCreated(IDOMElement* parent, IDOMElement* element, bool16 matched) override;
  // Once a resource was renamed, what is created is recorded by its Self.
  bool16 ShouldRecordSelfIDs() override;

  // The existing element the incoming one stands for, with one reference:
  // one of the same name, or of a numbered name, that is identical to it; or
  // the incoming one created under a free numbered name. Null leaves the
  // creation to the caller. `name` is the element's tag; it is not consulted.
  IDOMElement* OnElementCreateWithName(IDOMElement* parent, const WideString& name, FVXImportHelper& helper);
  // The finding half of OnElementCreateWithName.
  IDOMElement* QueryElementWithName(IDOMElement* parent, const WideString& name, FVXImportHelper& helper);

  const RenameMap& GetRenameMap() const { return fRenameMap; }

  // "Red 12" gives "Red"; "Red12", "12" and "Red" stay as they are, and so
  // does a name that would keep nothing (" 12").
  static WideString StripNumericSuffix(const WideString& name);

 private:
  // The kind that handles the element's object, or null; borrowed from the cache.
  IZEBResourceType* KindOf(IDOMElement* element);
  bool IsIdentical(IDOMElement* existing, const FVXImportHelper& helper);
  // The existing element of the next numbered name not tried yet, with one reference.
  IDOMElement* NextCandidate(IDOMElement* parent, ScriptID elementID, const WideString& incomingName,
                             std::vector<WideString>& tried);
  IDOMElement* CreateRenamed(IDOMElement* parent, FVXImportHelper& helper);
  // The first numbered name of the incoming one that no element of the type has.
  WideString FreeName(IDOMElement* parent, ScriptID elementID, const WideString& incomingName);
  // The element of the type named `name`, with one reference.
  IDOMElement* QueryNamed(IDOMElement* parent, ScriptID elementID, const WideString& name);

  bool16 fRenameAllowed = kFalse;
  bool16 fIdenticalFound = kFalse;
  RenameMap fRenameMap;
  std::map<ClassID, host::QPtr<IZEBResourceType>> fKindCache;
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBAUTORENAMERESOURCEIMPORTPOLICY_H_
