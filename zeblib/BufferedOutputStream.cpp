/*
 * Appends each write to held_ and passes it all on in one call.
 */
#include "zeblib/BufferedOutputStream.h"

namespace zeblib {

uint32_t BufferedOutputStream::Write(const void* buffer, uint32_t count) {
  if (failed_) return 0;
  held_.append(static_cast<const char*>(buffer), count);
  // Below the block size, the returned count means held, not delivered.
  if (held_.size() >= block_size_ && !Flush()) return 0;
  return count;
}

bool BufferedOutputStream::Flush() {
  if (failed_) return false;
  if (held_.empty()) return true;
  failed_ = inner_->Write(held_.data(), static_cast<uint32_t>(held_.size())) != held_.size();
  held_.clear();
  return !failed_;
}

}  // namespace zeblib
