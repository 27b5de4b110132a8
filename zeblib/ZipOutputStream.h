// Entry streams of the ZIP engine's writers.
//
// ClientOutputStream is the stream a writer hands out for one entry's data:
// it counts the bytes and their CRC-32 and, when it goes, tells the writer to
// patch the entry's local header. It holds a reference to the writer, so the
// writer lives until the entry is finished. ZipOutputStream raw-deflates into
// a destination stream in large blocks.
//
// Failures are sticky: once a write to the destination has come back short,
// every later write fails too, and the writer's Finish reports it.
#ifndef ZEBLIB_ZIPOUTPUTSTREAM_H_
#define ZEBLIB_ZIPOUTPUTSTREAM_H_

#include <zlib.h>

#include <cstdint>
#include <memory>

#include "zeblib/SmartPtr.h"
#include "zeblib/Stream.h"
#include "zeblib/ZipFormat.h"

namespace zeblib {

class ZipFileWriterImpl;

class ZipOutputStream : public OutputStream {
 public:
  // Throws RarerException "Failed to init flate library".
  explicit ZipOutputStream(SmartPtr<OutputStream> destination);
  // Finishes the deflate stream when Close has not.
  ~ZipOutputStream() override;

  bool Seek(int32_t offset, uint32_t origin) override;
  // Throws RarerException: compressed positions mean nothing to callers.
  int32_t Tell() override;
  // `count`, or 0 once any write to the destination has failed.
  uint32_t Write(const void* buffer, uint32_t count) override;

  // Flushes the rest of the deflate stream into the destination and ends the
  // deflater; false when the stream could not be completed.
  bool Close();

 private:
  // Writes out the compressed bytes held in the buffer.
  bool Drain();

  z_stream zs_{};
  bool initialised_ = false;
  bool failed_ = false;
  SmartPtr<OutputStream> destination_;
  std::unique_ptr<uint8_t[]> buffer_;
};

SmartPtr<ZipOutputStream> CreateZipOutputStream(SmartPtr<OutputStream> destination);

class ClientOutputStream : public OutputStream {
 public:
  // `deflater` is `inner` when the entry is deflated, else null.
  ClientOutputStream(SmartPtr<ZipFileWriterImpl> writer, SmartPtr<OutputStream> inner,
                     SmartPtr<ZipOutputStream> deflater);
  // Finishes the data and has the writer complete the entry; a failure is
  // recorded in the writer, whose Finish then fails.
  ~ClientOutputStream() override;

  bool Seek(int32_t offset, uint32_t origin) override;
  // The number of bytes written so far.
  int32_t Tell() override;
  // What the inner stream accepted.
  uint32_t Write(const void* buffer, uint32_t count) override;

 private:
  SmartPtr<ZipFileWriterImpl> writer_;
  SmartPtr<OutputStream> inner_;
  SmartPtr<ZipOutputStream> deflater_;
  uint32_t byte_count_ = 0;
  uint32_t crc_ = 0;
  bool failed_ = false;
};

}  // namespace zeblib

#endif  // ZEBLIB_ZIPOUTPUTSTREAM_H_
