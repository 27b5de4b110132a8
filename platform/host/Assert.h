// The host's assertion function and the log that keeps what it was told.
//
// ASSERT_FUNC reports and returns: the caller goes on with a safe result, as
// the host does in its release builds. Every report is appended to the log
// so tests can read the exact message texts back.
#ifndef PLATFORM_HOST_ASSERT_H_
#define PLATFORM_HOST_ASSERT_H_

#include <string>
#include <vector>

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

void ASSERT_FUNC(const char* message, const char* sourceFile, int line);

namespace host {

struct AssertRecord {
  std::string message;
  std::string sourceFile;
  int line = 0;
};

class AssertLog {
 public:
  static std::vector<AssertRecord> Records();
  static std::vector<std::string> Messages();
  static bool Contains(const std::string& message);
  static void Clear();
};

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_ASSERT_H_
