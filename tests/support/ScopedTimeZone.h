// Pins the process's time zone (TZ) for a scope, and puts the old one back.
// Local calendar times depend on it, so tests that read them set it first.
#ifndef TESTS_SUPPORT_SCOPEDTIMEZONE_H_
#define TESTS_SUPPORT_SCOPEDTIMEZONE_H_

#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

namespace testsupport {

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace testsupport

#endif  // TESTS_SUPPORT_SCOPEDTIMEZONE_H_
