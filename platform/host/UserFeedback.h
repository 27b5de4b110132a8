// What the host shows a user while work goes on: alerts, progress bars and
// the wait cursor.
//
// Alerts are shown or not for the whole application (CAlert). A
// SuppressProgressBarDisplay hides progress bars for as long as it lives.
// AcquireWaitCursor gives the wait cursor to its holder until the holder
// lets it go; Animate turns it on while the work goes on. The stand-in has
// no screen: it keeps the setting and counts, which tests read and a new
// session resets (alerts shown, nothing live, counts 0).
#ifndef PLATFORM_HOST_USERFEEDBACK_H_
#define PLATFORM_HOST_USERFEEDBACK_H_

#include <memory>

#include "platform/host/Types.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class CAlert {
 public:
  static bool16 GetShowAlerts();
  static void SetShowAlerts(bool16 show);
};

class SuppressProgressBarDisplay {
 public:
  explicit SuppressProgressBarDisplay(bool16 suppress);
  ~SuppressProgressBarDisplay();
  SuppressProgressBarDisplay(const SuppressProgressBarDisplay&) = delete;
  SuppressProgressBarDisplay& operator=(const SuppressProgressBarDisplay&) = delete;

 private:
  bool16 suppress_;
};

class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

  void Animate();
};

// The caller holds the cursor until it deletes the object.
std::unique_ptr<WaitCursor> AcquireWaitCursor();

namespace host {

struct FeedbackCounts {
  int suppressorsLive = 0;   // progress bars are hidden while above 0
  int waitCursorsLive = 0;
  int waitCursorsAcquired = 0;
  int animations = 0;
};

const FeedbackCounts& GetFeedbackCounts();

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_USERFEEDBACK_H_
