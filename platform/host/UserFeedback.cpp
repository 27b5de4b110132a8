/*
 * Keeps the alert setting and the feedback counters in one state shared by the whole process.
 * Constructors raise the live counts and destructors lower them, while the acquired and animation
 * counts only grow until a reset.
 */
#include "platform/host/UserFeedback.h"

#include "platform/host/HostParts.h"

namespace host {
namespace {

struct Feedback {
  bool16 showAlerts = kTrue;
  FeedbackCounts counts;
};

Feedback& State() {
  static Feedback state;
  return state;
}

}  // namespace

const FeedbackCounts& GetFeedbackCounts() { return State().counts; }

// Call this while no cursor or active suppressor lives: its destructor would still subtract and
// take the live count to -1.
void ResetFeedback() { State() = Feedback(); }

}  // namespace host

bool16 CAlert::GetShowAlerts() { return host::State().showAlerts; }

void CAlert::SetShowAlerts(bool16 show) { host::State().showAlerts = show != kFalse ? kTrue : kFalse; }

SuppressProgressBarDisplay::SuppressProgressBarDisplay(bool16 suppress) : suppress_(suppress) {
  if (suppress_) ++host::State().counts.suppressorsLive;
}

SuppressProgressBarDisplay::~SuppressProgressBarDisplay() {
  if (suppress_) --host::State().counts.suppressorsLive;
}

WaitCursor::WaitCursor() {
  ++host::State().counts.waitCursorsLive;
  ++host::State().counts.waitCursorsAcquired;
}

WaitCursor::~WaitCursor() { --host::State().counts.waitCursorsLive; }

void WaitCursor::Animate() { ++host::State().counts.animations; }

std::unique_ptr<WaitCursor> AcquireWaitCursor() { return std::make_unique<WaitCursor>(); }
