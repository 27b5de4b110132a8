#include "platform/tqs/CorePathUtils.h"

namespace vendra::tqs {

TqPath CorePathUtils::UTF8ToTqPath(std::string_view utf8, TqPathType type) {
  return TqPath(UTF8ToTqString(utf8), type);
}

}  // namespace vendra::tqs
