// JobBagPackager: writes the entries of a job bag being built, file by file,
// and registers them as assets as it goes. The exporter (JobBagExporter.h)
// is the outer packager; AddNestedJobBag hands out another packager that
// writes a whole job bag, as a ZIP archive, into one entry.
//
// Order: each entry's stream is written completely and released, and each
// nested packager ended, before the packager that handed it out goes on; an
// operation that finds the last one still held fails with kResultFailed.
#ifndef ZEBLIB_JOBBAGPACKAGER_H_
#define ZEBLIB_JOBBAGPACKAGER_H_

#include "platform/tqs/TqPath.h"
#include "platform/tqs/TqString.h"
#include "zeblib/RefCountedObject.h"
#include "zeblib/Result.h"
#include "zeblib/SmartPtr.h"
#include "zeblib/Stream.h"

namespace zeblib {

class JobBagPackager : public RefCountedObject {
 public:
  // Opens the entry at `path` (relative, "/" separated) and, with
  // `registerAsset`, lists it as an asset. kResultNotUpdating before Begin;
  // kResultInvalidArgument for a path that is invalid, absolute, names the
  // manifest, or matches a path added before (or its folder) without regard
  // to case; kResultDuplicateId for an id in use, `stream` still handed out.
  virtual Result AddFile(const vendra::tqs::TqString& id, const vendra::tqs::TqPath& path,
                         const vendra::tqs::TqString& userCategory, bool compress, bool registerAsset,
                         SmartPtr<OutputStream>& stream) = 0;
  // A stored entry that receives a whole nested job bag, written through
  // `packager` and complete once that is ended with commit.
  virtual Result AddNestedJobBag(const vendra::tqs::TqString& id, const vendra::tqs::TqPath& path,
                                 const vendra::tqs::TqString& userCategory, bool registerAsset,
                                 SmartPtr<JobBagPackager>& packager) = 0;
  // With `commit`, writes the manifest and finishes the package; without it,
  // gives everything up. The packager is idle afterwards in every case.
  virtual Result End(bool commit) = 0;
};

}  // namespace zeblib

#endif  // ZEBLIB_JOBBAGPACKAGER_H_
