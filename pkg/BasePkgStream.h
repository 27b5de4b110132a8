// The base of the library's entry streams (see IPkgStream.h); containers
// derive their streams from it.
#ifndef PKG_BASEPKGSTREAM_H_
#define PKG_BASEPKGSTREAM_H_

#include "pkg/IPkgStream.h"

namespace pkg {

class BasePkgStream : public IPkgStream {
 protected:
  explicit BasePkgStream(std::streambuf* buffer) : IPkgStream(buffer) {}
};

}  // namespace pkg

#endif  // PKG_BASEPKGSTREAM_H_
