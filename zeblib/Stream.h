// Stream, InputStream, OutputStream: the byte streams through which the library
// reads and writes files, package entries, ZIP entries and host streams.
//
// Streams are reference-counted and handed out in a SmartPtr. Failures show as
// short counts and false results, never as exceptions.
//
// Contract for every InputStream: Read fills the whole count it is asked for
// unless the data ends (or fails) first. Readers rely on this: a short read
// means there is nothing more to come. A stream that can tell a failure from
// the end of its data reports it through ReadFailed.
//
// Positions and offsets are signed 32-bit; streams are not meant for data
// beyond 2,147,483,647 bytes.
#ifndef ZEBLIB_STREAM_H_
#define ZEBLIB_STREAM_H_

#include <cstdint>

#include "zeblib/RefCountedObject.h"

namespace zeblib {

// Seek origins. File streams take any other value as kSeekBegin.
inline constexpr uint32_t kSeekBegin = 0;
inline constexpr uint32_t kSeekCurrent = 1;
inline constexpr uint32_t kSeekEnd = 2;

class Stream : public RefCountedObject {
 public:
  // True when the new position was reached.
  virtual bool Seek(int32_t offset, uint32_t origin) = 0;
  // The current position, or -1 when it is not known.
  virtual int32_t Tell() = 0;
  virtual bool Rewind() { return Seek(0, kSeekBegin); }
};

class InputStream : public Stream {
 public:
  // Reads up to `count` bytes into `buffer`; returns the number read, which is
  // less than `count` only at the end of the data or on an error (0 for both).
  virtual uint32_t Read(void* buffer, uint32_t count) = 0;
  // True once a Read has come back short because of an error rather than the
  // end of the data. Streams that cannot tell the two apart keep the default.
  virtual bool ReadFailed() const { return false; }
};

class OutputStream : public Stream {
 public:
  // Writes `count` bytes from `buffer`; returns the number written. Anything
  // less than `count` means the write failed.
  virtual uint32_t Write(const void* buffer, uint32_t count) = 0;
};

}  // namespace zeblib

#endif  // ZEBLIB_STREAM_H_
