// Opening host streams: file streams, and memory streams for tests.
//
// A stream object carries its transfer bytes in its holder, which owns
// them, and file streams also carry IFileStreamData with their file. Every
// function answers a stream with one reference, already open, or null.
#ifndef PLATFORM_HOST_STREAMUTIL_H_
#define PLATFORM_HOST_STREAMUTIL_H_

#include <cstddef>
#include <string>

#include "platform/host/Stream.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class StreamUtil {
 public:
  // Null when the file cannot be opened for reading (a missing file).
  static IQzStream* CreateFileStreamRead(const FVFile& file, uint32_t mode = 1,
                                         uint32_t type = 0, uint32_t creator = 0);
  // Creates the file, or truncates the one there is, and gives it the Mac
  // type and creator that are not 0 where the file system can keep them.
  static IQzStream* CreateFileStreamWrite(const FVFile& file, uint32_t mode = 2,
                                          uint32_t type = 0, uint32_t creator = 0);
};

namespace host {

// Faults of the file streams opened from now on, for tests: a write stream
// takes `writeLimit` bytes and then fails, as on a full disk, and a read
// stream fails once it gave `readLimit` bytes, as on a bad disk. A new
// session starts without faults.
struct FileStreamFaults {
  size_t writeLimit = static_cast<size_t>(-1);
  size_t readLimit = static_cast<size_t>(-1);
};
FileStreamFaults& GetFileStreamFaults();

// Transfer bytes in memory, with faults that tests can ask for.
class MemoryXferBytes final : public IXferBytes {
 public:
  MemoryXferBytes() = default;
  explicit MemoryXferBytes(std::string bytes) : bytes_(std::move(bytes)) {}

  uint32_t Read(void* buffer, uint32_t count) override;
  uint32_t Write(const void* buffer, uint32_t count) override;
  int64_t Seek(int64_t offset, SeekFrom origin) override;
  void Flush() override { ++flushes_; }
  uint32_t GetStreamState() override { return state_; }

  const std::string& Bytes() const { return bytes_; }
  size_t FlushCount() const { return flushes_; }
  // Writes take no more than this many bytes in all; the rest is refused.
  void SetWriteCap(size_t cap) { writeCap_ = cap; }
  // Once this many bytes were read, reads answer 0 and the state is failure.
  void FailReadsAfter(size_t count) { readLimit_ = count; }

 private:
  std::string bytes_;
  size_t position_ = 0;
  size_t read_ = 0;
  size_t writeCap_ = static_cast<size_t>(-1);
  size_t readLimit_ = static_cast<size_t>(-1);
  size_t flushes_ = 0;
  uint32_t state_ = kStreamStateGood;
};

// `bytes`, when given, points at the stream's transfer bytes, which live as
// long as the stream object.
IQzStream* CreateMemoryStreamRead(std::string content, MemoryXferBytes** bytes = nullptr);
IQzStream* CreateMemoryStreamWrite(MemoryXferBytes** bytes = nullptr);

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_STREAMUTIL_H_
