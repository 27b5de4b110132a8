// TempFileInputStream: reads a temporary file and deletes it when the last
// reference goes.
//
// It holds a file input stream on the file and the file's name. Destruction
// closes the file first, then clears the read-only attribute and deletes the
// file; it never throws. Build it through CreateTempFileInputStream.
#ifndef ZEBLIB_TEMPFILEINPUTSTREAM_H_
#define ZEBLIB_TEMPFILEINPUTSTREAM_H_

#include <cstdint>

#include "platform/tqs/TqFile.h"
#include "zeblib/SmartPtr.h"
#include "zeblib/Stream.h"

namespace zeblib {

class TempFileInputStream : public InputStream {
 public:
  // Throws StreamException when the file cannot be opened; the file then stays.
  explicit TempFileInputStream(const vendra::tqs::TqFile& file);
  ~TempFileInputStream() override;

  bool Seek(int32_t offset, uint32_t origin) override { return inner_->Seek(offset, origin); }
  int32_t Tell() override { return inner_->Tell(); }
  uint32_t Read(void* buffer, uint32_t count) override { return inner_->Read(buffer, count); }
  bool ReadFailed() const override { return inner_->ReadFailed(); }

 private:
  SmartPtr<InputStream> inner_;
  vendra::tqs::TqFile file_;
};

}  // namespace zeblib

#endif  // ZEBLIB_TEMPFILEINPUTSTREAM_H_
