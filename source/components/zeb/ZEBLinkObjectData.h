// ZEBLinkObjectData: IZEBLinkObjectData on the plug-in's link object boss.
//
// Its persistent form is the UID count (signed 32-bit), each UID as a
// reference, then the policy class. A stored count is never trusted: UIDs
// are read one at a time until the count or the end of the data, and data
// that ends early is refused as a whole, leaving the object empty.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBLINKOBJECTDATA_H_
#define SOURCE_COMPONENTS_ZEB_ZEBLINKOBJECTDATA_H_

#include <vector>

#include "platform/host/Stream.h"
#include "source/components/zeb/IZEBLinkObjectData.h"

class ZEBLinkObjectData final : public CQzUnknown<IZEBLinkObjectData> {
 public:
  explicit ZEBLinkObjectData(IQzUnknown* boss) : CQzUnknown<IZEBLinkObjectData>(boss) {}

  void GetUIDs(std::vector<UID>& out) override;
  void SetUIDs(const std::vector<UID>& uids) override;
  ClassID GetImportPolicy(ClassID& out) override;
  void SetImportPolicy(ClassID policy) override;

  void ReadWrite(IQzStream* stream, ImplementationID id);

 private:
  void Read(IQzStream* stream);

  std::vector<UID> fUIDs;
  ClassID fPolicy = 0;
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBLINKOBJECTDATA_H_
