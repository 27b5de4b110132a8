// BufferedOutputStream: gathers small writes into blocks before they reach
// another output stream, for writers that emit many small pieces (the XML of
// a manifest with thousands of assets) onto unbuffered file streams.
//
// It holds a reference to the stream it writes to. Bytes it holds reach that
// stream when the block fills, on Seek and Tell, on Flush and when it is
// destroyed; only Flush tells whether they all arrived, so the writer's owner
// calls it before it reports success. A write that came back short stays a
// failure: nothing more is written after it.
#ifndef ZEBLIB_BUFFEREDOUTPUTSTREAM_H_
#define ZEBLIB_BUFFEREDOUTPUTSTREAM_H_

#include <cstdint>
#include <string>

#include "zeblib/SmartPtr.h"
#include "zeblib/Stream.h"

namespace zeblib {

class BufferedOutputStream : public OutputStream {
 public:
  explicit BufferedOutputStream(SmartPtr<OutputStream> inner, uint32_t blockSize = 64 * 1024)
      : inner_(std::move(inner)), block_size_(blockSize) {}
  ~BufferedOutputStream() override { static_cast<void>(Flush()); }  // unchecked: see the file comment

  bool Seek(int32_t offset, uint32_t origin) override { return Flush() && inner_->Seek(offset, origin); }
  int32_t Tell() override { return Flush() ? inner_->Tell() : -1; }
  uint32_t Write(const void* buffer, uint32_t count) override;
  // Writes what is held; false when any write so far came back short.
  bool Flush();

 private:
  SmartPtr<OutputStream> inner_;
  uint32_t block_size_;
  std::string held_;
  bool failed_ = false;
};

}  // namespace zeblib

#endif  // ZEBLIB_BUFFEREDOUTPUTSTREAM_H_
