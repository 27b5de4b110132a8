// PackageWriter: writes a new package from nothing.
//
// A writer comes from a factory (PackageFactories.h), is given its place by
// Create, called once before anything else, and then works as an updater.
#ifndef ZEBLIB_PACKAGEWRITER_H_
#define ZEBLIB_PACKAGEWRITER_H_

#include "platform/tqs/TqString.h"
#include "zeblib/PackageUpdater.h"
#include "zeblib/Result.h"
#include "zeblib/URI.h"

namespace zeblib {

class PackageWriter : public PackageUpdater {
 public:
  // Makes the new, empty package at `uri`; `mimeType` is for the forms that
  // record one.
  virtual Result Create(const URI& uri, const vendra::tqs::TqString& mimeType) = 0;
};

}  // namespace zeblib

#endif  // ZEBLIB_PACKAGEWRITER_H_
