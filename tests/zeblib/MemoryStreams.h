// In-memory streams for tests and fuzz targets.
//
// MemoryInputStream serves a byte string and records the count of every Read,
// so tests can check how a reader walks a stream; it can also be told to hand
// out short chunks or to fail. MemoryOutputStream collects what is written and
// can be given a capacity, past which writes come back short.
#ifndef TESTS_ZEBLIB_MEMORYSTREAMS_H_
#define TESTS_ZEBLIB_MEMORYSTREAMS_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "zeblib/Stream.h"

namespace testsupport {

// Seek and Tell over a byte string, shared by both memory streams.
template <class Base>
class MemoryStream : public Base {
 public:
  bool Seek(int32_t offset, uint32_t origin) override {
    int64_t size = static_cast<int64_t>(data_.size());
    int64_t base = origin == zeblib::kSeekCurrent ? static_cast<int64_t>(pos_) : origin == zeblib::kSeekEnd ? size : 0;
    int64_t target = base + offset;
    if (target < 0 || target > size) return false;
    pos_ = static_cast<size_t>(target);
    return true;
  }
  int32_t Tell() override { return static_cast<int32_t>(pos_); }

 protected:
  std::string data_;
  size_t pos_ = 0;
};

class MemoryInputStream : public MemoryStream<zeblib::InputStream> {
 public:
  explicit MemoryInputStream(std::string data) { data_ = std::move(data); }

  // Each Read hands out at most this many bytes, breaking the fill rule on purpose.
  void SetMaxChunk(uint32_t max) { max_chunk_ = max; }
  // Reads stop with an error once this many bytes have been served.
  void FailAfter(size_t bytes) { fail_after_ = bytes; }

  uint32_t Read(void* buffer, uint32_t count) override {
    read_counts_.push_back(count);
    size_t limit = std::min(data_.size(), fail_after_);
    size_t n = std::min<size_t>({count, max_chunk_, limit - std::min(pos_, limit)});
    if (n > 0) std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    if (n < count && pos_ >= fail_after_ && pos_ < data_.size()) failed_ = true;
    returned_.push_back(static_cast<uint32_t>(n));
    return static_cast<uint32_t>(n);
  }
  bool ReadFailed() const override { return failed_; }

  // The count asked for and the count returned, one per Read call.
  const std::vector<uint32_t>& ReadCounts() const { return read_counts_; }
  const std::vector<uint32_t>& Returned() const { return returned_; }

 private:
  uint32_t max_chunk_ = std::numeric_limits<uint32_t>::max();
  size_t fail_after_ = std::numeric_limits<size_t>::max();
  bool failed_ = false;
  std::vector<uint32_t> read_counts_;
  std::vector<uint32_t> returned_;
};

class MemoryOutputStream : public MemoryStream<zeblib::OutputStream> {
 public:
  MemoryOutputStream() = default;
  // Writes beyond `capacity` bytes in total come back short.
  explicit MemoryOutputStream(size_t capacity) : capacity_(capacity) {}

  uint32_t Write(const void* buffer, uint32_t count) override {
    size_t n = std::min<size_t>(count, capacity_ - std::min(pos_, capacity_));
    if (pos_ + n > data_.size()) data_.resize(pos_ + n);
    if (n > 0) std::memcpy(data_.data() + pos_, buffer, n);
    pos_ += n;
    return static_cast<uint32_t>(n);
  }

  const std::string& Data() const { return data_; }

 private:
  size_t capacity_ = std::numeric_limits<size_t>::max();
};

}  // namespace testsupport

#endif  // TESTS_ZEBLIB_MEMORYSTREAMS_H_
