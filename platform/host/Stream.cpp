#include "platform/host/Stream.h"

#include <algorithm>

#include "platform/host/HostIDs.h"

namespace {

// Moves four bytes little-endian; false (value untouched) on a short read.
bool XferLittleEndian(IQzStream& stream, uint32_t& value) {
  uint8_t bytes[4];
  if (stream.IsReading()) {
    if (!stream.XferExactly(bytes, 4)) return false;
    value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
  }
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return stream.XferExactly(bytes, 4);
}

}  // namespace

bool IQzStream::XferExactly(uint8_t* buffer, int32_t count) {
  int32_t done = 0;
  while (done < count) {
    const int32_t moved = XferByte(buffer + done, count - done);
    if (moved <= 0) return false;
    done += moved;
  }
  return true;
}

void IQzStream::XferUInt32(uint32_t& value) { XferLittleEndian(*this, value); }

void IQzStream::XferInt32(int32_t& value) {
  uint32_t bits = static_cast<uint32_t>(value);
  if (XferLittleEndian(*this, bits)) value = static_cast<int32_t>(bits);
}

void IQzStream::XferBool(bool16& value) {
  uint8_t byte = value ? 1 : 0;
  if (IsReading()) {
    if (XferExactly(&byte, 1)) value = byte ? kTrue : kFalse;
  } else {
    XferExactly(&byte, 1);
  }
}

void IQzStream::XferUID(UID& uid, bool owned) {
  if (IsReading()) {
    uint32_t bits = uid;
    if (XferLittleEndian(*this, bits)) uid = TranslateReference(bits, owned);
    return;
  }
  uint32_t bits = TranslateReference(uid, owned);
  XferLittleEndian(*this, bits);
}

void IQzStream::XferReference(UID& uid) { XferUID(uid, /*owned=*/false); }

void IQzStream::XferObject(UID& uid) { XferUID(uid, /*owned=*/true); }

void IQzStream::XferID(ClassID& id) {
  uint32_t bits = id;
  if (XferLittleEndian(*this, bits)) id = bits;
}

bool16 CStreamBase::Open() {
  host::QPtr<IXferBytesHolder> holder(this, IID_IXFERBYTESHOLDER);
  if (!holder) return kFalse;
  fXferBytes = holder->GetXferBytes();
  return kTrue;
}

void CStreamBase::Flush() {
  if (fXferBytes) fXferBytes->Flush();
}

int64_t CStreamBase::Seek(int64_t offset, SeekFrom origin) {
  if (!fXferBytes) return -1;
  const int64_t position = fXferBytes->Seek(offset, origin);
  // A successful seek leaves the end behind it.
  if (position >= 0 && fState == kStreamStateEOF) fState = kStreamStateGood;
  return position;
}

StreamState CStreamBase::GetStreamState() {
  const uint32_t below = fXferBytes ? fXferBytes->GetStreamState() : kStreamStateGood;
  return static_cast<StreamState>(std::max<uint32_t>(fState, below));
}

void CStreamBase::SetStreamState(StreamState state) {
  fState = static_cast<StreamState>(std::max<uint32_t>(fState, state));
}

int32_t CStreamBase::Transfer(uint8_t* buffer, int32_t count, StreamState shortState,
                              uint32_t (*move)(IXferBytes&, uint8_t*, uint32_t)) {
  if (count <= 0) return 0;
  if (!fXferBytes) {
    SetStreamState(kStreamStateFailure);
    return 0;
  }
  const uint32_t moved = move(*fXferBytes, buffer, static_cast<uint32_t>(count));
  if (moved < static_cast<uint32_t>(count)) SetStreamState(shortState);
  return static_cast<int32_t>(moved);
}

int32_t CStreamRead::XferByte(uint8_t* buffer, int32_t count) {
  return Transfer(buffer, count, kStreamStateEOF,
                  [](IXferBytes& bytes, uint8_t* data, uint32_t n) { return bytes.Read(data, n); });
}

int32_t CStreamWrite::XferByte(uint8_t* buffer, int32_t count) {
  return Transfer(buffer, count, kStreamStateFailure,
                  [](IXferBytes& bytes, uint8_t* data, uint32_t n) { return bytes.Write(data, n); });
}
