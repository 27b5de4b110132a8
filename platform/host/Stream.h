// Host streams: IQzStream, the transfer bytes beneath it, and the stream bases.
//
// An IQzStream moves bytes in one direction and seeks. The stream bases
// CStreamRead and CStreamWrite do so over an IXferBytes that their Open
// takes from the boss's transfer-bytes holder (IID_IXFERBYTESHOLDER); the
// holder owns the transfer bytes when it was told to. Persistent data is
// written and read through the same stream with the Xfer helpers, so one
// ReadWrite function serves both directions. Integers are little-endian.
// A reference (XferReference) names an object that the writer uses; an owned
// object (XferObject) one that it holds or lists. Both are the same four
// bytes, but only references count for the reference index, and the host's
// persistent-data streams map references when objects are copied between
// databases.
#ifndef PLATFORM_HOST_STREAM_H_
#define PLATFORM_HOST_STREAM_H_

#include <cstdint>

#include "platform/host/Files.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

// The host's seek origins.
enum SeekFrom : int32_t {
  kSeekFromStart = 1,
  kSeekFromCurrent = 2,
  kSeekFromEnd = 4,
};

// The host's stream states; a worse state has the larger number.
enum StreamState : uint32_t {
  kStreamStateGood = 0,
  kStreamStateEOF = 1,
  kStreamStateFailure = 2,
};

class IQzStream : public IQzUnknown {
 public:
  // Bytes moved: read on a read stream, written on a write stream; 0 at the end.
  virtual int32_t XferByte(uint8_t* buffer, int32_t count) = 0;
  // The new position, or -1. From the end means end + offset.
  virtual int64_t Seek(int64_t offset, SeekFrom origin) = 0;
  virtual bool16 Open() = 0;
  virtual void Close() = 0;
  virtual void Flush() = 0;
  virtual StreamState GetStreamState() = 0;
  virtual bool16 IsReading() = 0;
  virtual bool16 IsWriting() = 0;

  // Fill the value when reading and emit it when writing. After a short
  // read the value is unchanged; the stream's state tells of the shortfall.
  void XferInt32(int32_t& value);
  void XferUInt32(uint32_t& value);
  void XferBool(bool16& value);
  void XferReference(UID& uid);
  void XferObject(UID& uid);
  void XferID(ClassID& id);
  // Raw bytes of a known count, for texts and blobs.
  bool XferExactly(uint8_t* buffer, int32_t count);

 protected:
  ~IQzStream() = default;

  // What XferReference (owned false) or XferObject (owned true) reads or
  // writes in place of `uid`; byte streams keep it.
  virtual UID TranslateReference(UID uid, bool /*owned*/) { return uid; }

 private:
  void XferUID(UID& uid, bool owned);
};

// Seven operations in this order; the last one marks the end of the data
// and does nothing unless an implementation says otherwise.
class IXferBytes {
 public:
  virtual ~IXferBytes() = default;
  virtual uint32_t Read(void* buffer, uint32_t count) = 0;
  virtual uint32_t Write(const void* buffer, uint32_t count) = 0;
  virtual int64_t Seek(int64_t offset, SeekFrom origin) = 0;
  virtual void Flush() = 0;
  virtual uint32_t GetStreamState() = 0;
  virtual void SetEndOfStream() {}
};

class IXferBytesHolder : public IQzUnknown {
 public:
  // Replaces the held object, deleting the old one when it was owned.
  virtual void SetXferBytes(IXferBytes* xferBytes, bool16 owns) = 0;
  virtual IXferBytes* GetXferBytes() = 0;

 protected:
  ~IXferBytesHolder() = default;
};

// The file behind a stream that StreamUtil opened.
class IFileStreamData : public IQzUnknown {
 public:
  virtual void SetFile(const FVFile& file) = 0;
  virtual FVFile GetFile() = 0;

 protected:
  ~IFileStreamData() = default;
};

// Common part of the two stream bases. A short transfer sets the stream's
// own state: end of file after a short read, failure after a short write.
class CStreamBase : public CQzUnknown<IQzStream> {
 public:
  explicit CStreamBase(IQzUnknown* boss) : CQzUnknown<IQzStream>(boss) {}

  // Takes the transfer bytes from the boss's holder; false without one.
  bool16 Open() override;
  void Close() override { Flush(); }
  void Flush() override;
  int64_t Seek(int64_t offset, SeekFrom origin) override;
  StreamState GetStreamState() override;

 protected:
  void SetStreamState(StreamState state);
  // Moves up to count bytes; a shortfall sets `shortState`.
  int32_t Transfer(uint8_t* buffer, int32_t count, StreamState shortState,
                   uint32_t (*move)(IXferBytes&, uint8_t*, uint32_t));

  IXferBytes* fXferBytes = nullptr;

 private:
  StreamState fState = kStreamStateGood;
};

class CStreamRead : public CStreamBase {
 public:
  explicit CStreamRead(IQzUnknown* boss) : CStreamBase(boss) {}
  int32_t XferByte(uint8_t* buffer, int32_t count) override;
  bool16 IsReading() override { return kTrue; }
  bool16 IsWriting() override { return kFalse; }
};

class CStreamWrite : public CStreamBase {
 public:
  explicit CStreamWrite(IQzUnknown* boss) : CStreamBase(boss) {}
  int32_t XferByte(uint8_t* buffer, int32_t count) override;
  bool16 IsReading() override { return kFalse; }
  bool16 IsWriting() override { return kTrue; }
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_STREAM_H_
