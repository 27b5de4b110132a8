// CorePathUtils: conversions between texts and paths.
#ifndef PLATFORM_TQS_COREPATHUTILS_H_
#define PLATFORM_TQS_COREPATHUTILS_H_

#include <string_view>

#include "platform/tqs/TqPath.h"

namespace vendra::tqs {

class CorePathUtils {
 public:
  // UTF-8 text ("/" separated, as entry names and platform paths both are
  // here) to a path. Malformed UTF-8 becomes U+FFFD.
  static TqPath UTF8ToTqPath(std::string_view utf8, TqPathType type = kTqPathPlatform);
};

}  // namespace vendra::tqs

#endif  // PLATFORM_TQS_COREPATHUTILS_H_
