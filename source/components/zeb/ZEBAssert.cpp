/*
 * Reduces a path to the part from its last "components/" without the extension and hands it to the
 * host; a null path becomes empty text.
 */
#include "source/components/zeb/ZEBAssert.h"

#include <string>

#include "platform/host/Assert.h"

namespace zeb {

void ReportAssertion(const char* message, const char* file, int line) {
  std::string source = file ? file : "";
  if (const size_t at = source.rfind("components/"); at != std::string::npos) source.erase(0, at);
  if (const size_t dot = source.rfind('.'); dot != std::string::npos) source.erase(dot);
  ASSERT_FUNC(message, source.c_str(), line);
}

}  // namespace zeb
