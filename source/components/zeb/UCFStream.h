// The host streams of UCF package entries: reading (UCFStreamRead) and
// writing (UCFStreamWrite) go through the stream bases to the UCFXferBytes
// in the stream object's transfer-bytes holder, which owns it.
#ifndef SOURCE_COMPONENTS_ZEB_UCFSTREAM_H_
#define SOURCE_COMPONENTS_ZEB_UCFSTREAM_H_

#include "platform/host/Stream.h"

namespace zeb {

// Takes the transfer bytes from the holder of obj's boss into `bytes`;
// false when there is no holder or it holds nothing.
bool16 TakeHeldXferBytes(IQzUnknown* obj, IXferBytes*& bytes);

}  // namespace zeb

class UCFStreamRead : public CStreamRead {
 public:
  explicit UCFStreamRead(IQzUnknown* boss) : CStreamRead(boss) {}
  bool16 Open() override { return zeb::TakeHeldXferBytes(this, fXferBytes); }
};

class UCFStreamWrite : public CStreamWrite {
 public:
  explicit UCFStreamWrite(IQzUnknown* boss) : CStreamWrite(boss) {}
  bool16 Open() override { return zeb::TakeHeldXferBytes(this, fXferBytes); }
};

#endif  // SOURCE_COMPONENTS_ZEB_UCFSTREAM_H_
