#include "source/components/zeb/ZEBStreamAdapters.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/host/HostIDs.h"
#include "platform/host/ObjectModel.h"
#include "source/components/zeb/ZEBAssert.h"
#include "source/components/zeb/ZEBIDs.h"

namespace zeb {
namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();

SeekFrom ToHostOrigin(uint32_t origin) {
  switch (origin) {
    case zeblib::kSeekBegin: return kSeekFromStart;
    case zeblib::kSeekCurrent: return kSeekFromCurrent;
    case zeblib::kSeekEnd: return kSeekFromEnd;
    default:
      ReportAssertion("ZipOutStreamAdaptor::Seek: invalid origin", __FILE__, __LINE__);
      return kSeekFromStart;
  }
}

uint32_t ToLibOrigin(SeekFrom origin) {
  switch (origin) {
    case kSeekFromStart: return zeblib::kSeekBegin;
    case kSeekFromCurrent: return zeblib::kSeekCurrent;
    case kSeekFromEnd: return zeblib::kSeekEnd;
    default:
      ReportAssertion("ZEBLibInputStreamXferBytes::Seek: invalid origin", __FILE__, __LINE__);
      return zeblib::kSeekBegin;
  }
}

// A library stream over a host stream. Library readers take a short read for
// the end, so transfers go on until the host stream gives nothing more.
template <class Base>
class QzStreamAdapter : public Base {
 public:
  explicit QzStreamAdapter(IQzStream* stream) : stream_(stream, IID_IQZSTREAM) {}

  bool Seek(int32_t offset, uint32_t origin) override {
    const int64_t position = stream_->Seek(offset, ToHostOrigin(origin));
    return position >= 0 && stream_->GetStreamState() != kStreamStateFailure;
  }
  // -1 also for a position the library's 32 bits cannot hold.
  int32_t Tell() override {
    const int64_t position = stream_->Seek(0, kSeekFromCurrent);
    return position < 0 || position > kInt32Max ? -1 : static_cast<int32_t>(position);
  }

 protected:
  uint32_t Transfer(uint8_t* buffer, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
      const auto piece = static_cast<int32_t>(std::min<int64_t>(count - done, kInt32Max));
      const int32_t moved = stream_->XferByte(buffer + done, piece);
      if (moved <= 0) break;
      done += static_cast<uint32_t>(moved);
    }
    return done;
  }

  host::QPtr<IQzStream> stream_;
};

class ZEBLibInputStreamAdapter final : public QzStreamAdapter<zeblib::InputStream> {
 public:
  using QzStreamAdapter::QzStreamAdapter;
  uint32_t Read(void* buffer, uint32_t count) override {
    return Transfer(static_cast<uint8_t*>(buffer), count);
  }
  bool ReadFailed() const override { return stream_->GetStreamState() == kStreamStateFailure; }
};

class ZEBLibOutputStreamAdapter final : public QzStreamAdapter<zeblib::OutputStream> {
 public:
  using QzStreamAdapter::QzStreamAdapter;
  // The host moves bytes through one call for both directions, so its
  // buffer is not const; a write stream only reads from it.
  uint32_t Write(const void* buffer, uint32_t count) override {
    return Transfer(static_cast<uint8_t*>(const_cast<void*>(buffer)), count);
  }
};

// Transfer bytes over a library stream. A short transfer is remembered, so
// that the host stream's state tells of it.
class ZEBLibInputStreamXferBytes final : public IXferBytes {
 public:
  explicit ZEBLibInputStreamXferBytes(zeblib::InputStream* stream) : stream_(stream) {}

  uint32_t Read(void* buffer, uint32_t count) override {
    const uint32_t read = stream_->Read(buffer, count);
    if (read < count) {
      state_ = std::max<uint32_t>(state_, stream_->ReadFailed() ? kStreamStateFailure : kStreamStateEOF);
    }
    return read;
  }
  uint32_t Write(const void*, uint32_t) override {
    ReportAssertion("ZEBLibInputStreamXferBytes::Write called on read stream?", __FILE__, __LINE__);
    return 0;
  }
  // -1 when the library cannot seek there, or the offset does not fit its
  // 32 bits; a cut-off offset would land somewhere else.
  int64_t Seek(int64_t offset, SeekFrom origin) override {
    const uint32_t libOrigin = ToLibOrigin(origin);
    if (offset < kInt32Min || offset > kInt32Max) return -1;
    if (!stream_->Seek(static_cast<int32_t>(offset), libOrigin)) return -1;
    if (state_ == kStreamStateEOF) state_ = kStreamStateGood;
    return stream_->Tell();
  }
  void Flush() override {}
  uint32_t GetStreamState() override { return state_; }

 private:
  zeblib::SmartPtr<zeblib::InputStream> stream_;
  uint32_t state_ = kStreamStateGood;
};

class ZEBLibOutputStreamXferBytes final : public IXferBytes {
 public:
  explicit ZEBLibOutputStreamXferBytes(zeblib::OutputStream* stream) : stream_(stream) {}

  uint32_t Read(void*, uint32_t) override {
    ReportAssertion("ZEBLibOuputStreamXferBytes::Read called on write stream?", __FILE__, __LINE__);
    return 0;
  }
  uint32_t Write(const void* buffer, uint32_t count) override {
    const uint32_t written = stream_->Write(buffer, count);
    if (written < count) state_ = kStreamStateFailure;
    return written;
  }
  // Entries are written front to back; there is nowhere to seek to.
  int64_t Seek(int64_t, SeekFrom) override { return 0; }
  void Flush() override {}
  uint32_t GetStreamState() override { return state_; }

 private:
  zeblib::SmartPtr<zeblib::OutputStream> stream_;
  uint32_t state_ = kStreamStateGood;
};

}  // namespace

zeblib::SmartPtr<zeblib::InputStream> CreateZEBLibInputStreamForQzStream(IQzStream* stream) {
  if (!stream || !stream->IsReading()) return nullptr;
  return zeblib::MakeSmart<ZEBLibInputStreamAdapter>(stream);
}

zeblib::SmartPtr<zeblib::OutputStream> CreateZEBLibOutputStreamForQzStream(IQzStream* stream) {
  if (!stream || !stream->IsWriting()) return nullptr;
  return zeblib::MakeSmart<ZEBLibOutputStreamAdapter>(stream);
}

IQzStream* CreateQzStreamForXferBytes(ClassID cls, IXferBytes* xferBytes) {
  host::QPtr<IQzStream> stream(static_cast<IQzStream*>(CreateObject(cls, IID_IQZSTREAM)));
  host::QPtr<IXferBytesHolder> holder(stream.get(), IID_IXFERBYTESHOLDER);
  if (!holder) {
    delete xferBytes;
    return nullptr;
  }
  // From here the holder owns them: releasing the stream deletes them.
  holder->SetXferBytes(xferBytes, kTrue);
  holder.reset();
  if (!stream->Open()) return nullptr;
  return stream.forget();
}

IQzStream* CreateQzStreamForZEBLibInputStream(zeblib::InputStream* stream) {
  if (!stream) return nullptr;
  return CreateQzStreamForXferBytes(kZEBImportStreamBoss, new ZEBLibInputStreamXferBytes(stream));
}

IQzStream* CreateQzStreamForZEBLibOutputStream(zeblib::OutputStream* stream) {
  if (!stream) return nullptr;
  return CreateQzStreamForXferBytes(kZEBExportStreamBoss, new ZEBLibOutputStreamXferBytes(stream));
}

}  // namespace zeb
