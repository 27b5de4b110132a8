// A persistent record for exercising the host's object database: a number,
// a reference to another object and a URI, read and written in that order.
// Shared by the database's tests and its restart fuzz target, so that both
// read the same layout.
#ifndef TESTS_PLATFORM_HOST_RECORDDOUBLE_H_
#define TESTS_PLATFORM_HOST_RECORDDOUBLE_H_

#include <cstdint>
#include <vector>

#include "platform/host/HostIDs.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/Stream.h"
#include "platform/host/URI.h"

namespace hosttest {

inline constexpr ClassID kRecordBoss = 0x7E570101;
inline constexpr InterfaceID IID_IRECORD = 0x7E571101;
inline constexpr ImplementationID kRecordImpl = 0x7E572101;

// When set, every record read from a stream adds its UID here.
inline std::vector<UID>* gRecordReads = nullptr;

class IRecord : public IQzUnknown {
 public:
  int32_t number = 0;
  UID other = kInvalidUID;
  URI uri;

 protected:
  ~IRecord() = default;
};

class RecordImpl : public CQzUnknown<IRecord> {
 public:
  explicit RecordImpl(IQzUnknown* boss) : CQzUnknown<IRecord>(boss) {}
  void ReadWrite(IQzStream* stream, ImplementationID) {
    stream->XferInt32(number);
    stream->XferReference(other);
    uri.ReadWrite(stream);
    if (gRecordReads != nullptr && stream->IsReading()) gRecordReads->push_back(::GetUID(fBoss));
  }
};

}  // namespace hosttest

#endif  // TESTS_PLATFORM_HOST_RECORDDOUBLE_H_
