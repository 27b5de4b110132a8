// The link utilities (IID_IZEBLINKUTILS, on the utilities object): they keep
// a document's links to a resource file in step with what an import of the
// file brought. The resource import calls UpdateAssetLinks after a
// successful import of a file whose links are to be updated; until an
// implementation is registered, the utilities object does not answer the
// interface and no links are touched.
#ifndef SOURCE_COMPONENTS_ZEB_IZEBLINKUTILS_H_
#define SOURCE_COMPONENTS_ZEB_IZEBLINKUTILS_H_

#include <cstdint>

#include "platform/host/DataBase.h"
#include "platform/host/Stream.h"
#include "platform/host/Unknown.h"

class IZEBLinkUtils : public IQzUnknown {
 public:
  // The stream of the imported file, every resource the import matched or
  // created, and those it created; the last two operands are not used.
  virtual HostError UpdateAssetLinks(IQzStream* stream, const UIDList& imported, const UIDList& newItems,
                                     int32_t unused1, int32_t unused2) = 0;

 protected:
  ~IZEBLinkUtils() = default;
};

#endif  // SOURCE_COMPONENTS_ZEB_IZEBLINKUTILS_H_
