// The stroke style utilities (on the utilities object): a document's list
// of stroke styles, the test that tells the custom ones from the built-in
// ones, and deleting.
#ifndef PLATFORM_HOST_STROKESTYLEUTILS_H_
#define PLATFORM_HOST_STROKESTYLEUTILS_H_

#include <cstdint>

#include "platform/host/DataBase.h"
#include "platform/host/Unknown.h"
#include "platform/host/Workspace.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IStrokeStyleUtils : public IQzUnknown {
 public:
  // The document's stroke style list with one reference, or null.
  virtual IStrokeStyleGroup* QueryStrokeStyleList(IDataBase* db) = 0;
  // False for the built-in stroke styles.
  virtual bool16 TestStrokeStyle(ClassID cls, UID style) = 0;
  // `id` must be kStrokeStyleDeleteID; the third operand is unused.
  virtual HostError DeleteStrokeStyles(const UIDList& styles, uint32_t id, IQzUnknown* context) = 0;

 protected:
  ~IStrokeStyleUtils() = default;
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_STROKESTYLEUTILS_H_
