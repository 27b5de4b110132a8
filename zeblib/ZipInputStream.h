// Entry streams of the ZIP engine's reader.
//
// ClientInputStream is a window onto part of another stream: a stored entry
// inside the archive, or the memory or temporary file a deflated entry was
// inflated into. ZipInputStream inflates raw deflate data from a source stream. Both
// hold references to what they read from, and a window handed out by the
// reader holds the reader too, so any release order is safe.
//
// Both refuse to pass damaged data on as good: the read that reaches the end
// of an entry whose size or CRC-32 differs from its record comes back short
// and ReadFailed() turns true, also for an entry of 0 bytes, whose first
// read is at its end. Inflation never produces more than the size the record
// declares.
#ifndef ZEBLIB_ZIPINPUTSTREAM_H_
#define ZEBLIB_ZIPINPUTSTREAM_H_

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "zeblib/SmartPtr.h"
#include "zeblib/Stream.h"
#include "zeblib/ZipFormat.h"

namespace zeblib {

class ZipFileReaderImpl;

class ClientInputStream : public InputStream {
 public:
  // A window of `length` bytes at `start` in `inner`. `reader`, when given, is
  // told through ReadCompleted when the window goes. `expected_crc`, when
  // given, is checked once the window has been read through from its start.
  // `inner_ends_here`: the inner stream holds exactly the window's bytes, so
  // a read at the window's end asks it whether it ended there without fault.
  ClientInputStream(SmartPtr<ZipFileReaderImpl> reader, SmartPtr<InputStream> inner, uint32_t start, uint32_t length,
                    std::optional<uint32_t> expected_crc = std::nullopt, bool inner_ends_here = false);
  ~ClientInputStream() override;

  // Origin 2 counts back from the end: the target is length - offset.
  bool Seek(int32_t offset, uint32_t origin) override;
  int32_t Tell() override;
  uint32_t Read(void* buffer, uint32_t count) override;
  bool ReadFailed() const override;

 private:
  void CheckEnd();

  SmartPtr<ZipFileReaderImpl> reader_;
  SmartPtr<InputStream> inner_;
  uint32_t start_;
  uint32_t position_ = 0;
  uint32_t length_;
  std::optional<uint32_t> expected_crc_;
  // CRC-32 of the bytes [0, checked_) read in one run from the start.
  uint32_t crc_ = 0;
  uint32_t checked_ = 0;
  bool inner_ends_here_;
  bool failed_ = false;
};

class ZipInputStream : public InputStream {
 public:
  // Inflates from the current position of `source`, which must hold the
  // entry's compressed bytes, into exactly `expected_size` bytes whose CRC-32
  // is `expected_crc`.
  ZipInputStream(SmartPtr<InputStream> source, uint32_t expected_size, uint32_t expected_crc);
  ~ZipInputStream() override;

  // Only (0, origin 0) is accepted, and it rewinds.
  bool Seek(int32_t offset, uint32_t origin) override;
  // Bytes produced since the inflater was started.
  int32_t Tell() override;
  // Ends the inflater; the next Read starts a new one. The source stays where
  // it is.
  bool Rewind() override;
  uint32_t Read(void* buffer, uint32_t count) override;
  bool ReadFailed() const override { return failed_; }

  // True once all the declared bytes came out, the deflate stream ended
  // there, and their CRC-32 matched.
  bool Verified() const { return verified_; }

 private:
  bool Start();
  bool Refill();
  // Inflates until the stream ends, the output is full, or an error.
  void Inflate();
  // Runs when the declared size is reached: the stream must end there.
  void Verify();

  z_stream zs_{};
  bool started_ = false;
  bool ended_ = false;
  bool failed_ = false;
  bool verified_ = false;
  SmartPtr<InputStream> source_;
  std::unique_ptr<uint8_t[]> buffer_;
  uint32_t expected_size_;
  uint32_t expected_crc_;
  uint32_t crc_ = 0;
};

}  // namespace zeblib

#endif  // ZEBLIB_ZIPINPUTSTREAM_H_
