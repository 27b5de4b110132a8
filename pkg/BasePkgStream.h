// The base of the library's entry streams (see IPkgStream.h); containers
// derive their streams from it.
#ifndef PKG_BASEPKGSTREAM_H_
#define PKG_BASEPKGSTREAM_H_

#include <string_view>

#include "pkg/IPkgStream.h"

namespace pkg {

class BasePkgStream : public IPkgStream {
 protected:
  explicit BasePkgStream(std::streambuf* buffer) : IPkgStream(buffer) {}
};

// Writes all of bytes and closes the stream; on a failure the stream is
// closed as well and the failure goes on.
void WriteAndClose(IPkgStream& stream, std::string_view bytes);

}  // namespace pkg

#endif  // PKG_BASEPKGSTREAM_H_
