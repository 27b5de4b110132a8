// The data of a link object of resources (IID_IZEBLINKOBJECTDATA, on the
// link object's boss): the UIDs of the document resources the link stands
// for, and the class of the import policy its imports use (0 for the
// default policy). Persistent with the link object; each setter marks the
// object dirty before a real change, so changes can be undone and saved.
#ifndef SOURCE_COMPONENTS_ZEB_IZEBLINKOBJECTDATA_H_
#define SOURCE_COMPONENTS_ZEB_IZEBLINKOBJECTDATA_H_

#include <vector>

#include "platform/host/Types.h"
#include "platform/host/Unknown.h"

class IZEBLinkObjectData : public IQzUnknown {
 public:
  virtual void GetUIDs(std::vector<UID>& out) = 0;
  // The same UIDs in the same order change nothing.
  virtual void SetUIDs(const std::vector<UID>& uids) = 0;
  // Sets `out` and answers it too.
  virtual ClassID GetImportPolicy(ClassID& out) = 0;
  virtual void SetImportPolicy(ClassID policy) = 0;

 protected:
  ~IZEBLinkObjectData() = default;
};

#endif  // SOURCE_COMPONENTS_ZEB_IZEBLINKOBJECTDATA_H_
