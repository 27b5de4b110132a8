#include "platform/host/StreamUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/host/FileActivity.h"
#include "platform/host/HostParts.h"
#include "platform/host/ObjectModel.h"

namespace host {
namespace {

class XferBytesHolderImpl final : public CQzUnknown<IXferBytesHolder> {
 public:
  explicit XferBytesHolderImpl(IQzUnknown* boss) : CQzUnknown<IXferBytesHolder>(boss) {}
  ~XferBytesHolderImpl() override { SetXferBytes(nullptr, kFalse); }

  void SetXferBytes(IXferBytes* xferBytes, bool16 owns) override {
    if (owns_ && xferBytes_ != xferBytes) delete xferBytes_;
    xferBytes_ = xferBytes;
    owns_ = owns != kFalse;
  }
  IXferBytes* GetXferBytes() override { return xferBytes_; }

 private:
  IXferBytes* xferBytes_ = nullptr;
  bool owns_ = false;
};

class FileStreamDataImpl final : public CQzUnknown<IFileStreamData> {
 public:
  explicit FileStreamDataImpl(IQzUnknown* boss) : CQzUnknown<IFileStreamData>(boss) {}
  void SetFile(const FVFile& file) override { file_ = file; }
  FVFile GetFile() override { return file_; }

 private:
  FVFile file_;
};

class FileXferBytes final : public IXferBytes {
 public:
  explicit FileXferBytes(FILE* file)
      : file_(file),
        writeLimit_(GetFileStreamFaults().writeLimit),
        readLimit_(GetFileStreamFaults().readLimit) {}
  ~FileXferBytes() override { std::fclose(file_); }

  uint32_t Read(void* buffer, uint32_t count) override {
    const size_t allowed = std::min<size_t>(count, readLimit_ - std::min(read_, readLimit_));
    const size_t n = std::fread(buffer, 1, allowed, file_);
    read_ += n;
    if (n < count && read_ >= readLimit_) faulted_ = true;
    return static_cast<uint32_t>(n);
  }
  uint32_t Write(const void* buffer, uint32_t count) override {
    const size_t allowed = std::min<size_t>(count, writeLimit_ - std::min(written_, writeLimit_));
    const size_t n = std::fwrite(buffer, 1, allowed, file_);
    written_ += n;
    if (n < count) faulted_ = true;
    return static_cast<uint32_t>(n);
  }
  int64_t Seek(int64_t offset, SeekFrom origin) override {
    const int whence = origin == kSeekFromStart ? SEEK_SET
                       : origin == kSeekFromCurrent ? SEEK_CUR
                       : origin == kSeekFromEnd   ? SEEK_END
                                                  : -1;
    if (whence < 0 || ::fseeko(file_, static_cast<off_t>(offset), whence) != 0) return -1;
    return static_cast<int64_t>(::ftello(file_));
  }
  void Flush() override { std::fflush(file_); }
  uint32_t GetStreamState() override {
    if (faulted_ || std::ferror(file_)) return kStreamStateFailure;
    return std::feof(file_) ? kStreamStateEOF : kStreamStateGood;
  }

 private:
  FILE* file_;
  size_t writeLimit_;
  size_t readLimit_;
  size_t written_ = 0;
  size_t read_ = 0;
  bool faulted_ = false;
};

// A stream object of the class over transfer bytes it then owns; `file` goes
// to its file-stream data. The transfer bytes are deleted on failure.
IQzStream* MakeStream(ClassID cls, IXferBytes* xferBytes, const FVFile* file) {
  QPtr<IQzStream> stream(static_cast<IQzStream*>(CreateObject(cls, IID_IQZSTREAM)));
  QPtr<IXferBytesHolder> holder(stream.get(), IID_IXFERBYTESHOLDER);
  if (!holder) {
    delete xferBytes;
    return nullptr;
  }
  holder->SetXferBytes(xferBytes, kTrue);
  if (file) {
    QPtr<IFileStreamData> data(stream.get(), IID_IFILESTREAMDATA);
    if (data) data->SetFile(*file);
  }
  if (!stream->Open()) return nullptr;
  return stream.forget();
}

IQzStream* OpenFileStream(ClassID cls, const FVFile& file, const char* how) {
  if (file.IsEmpty()) return nullptr;
  FILE* handle = std::fopen(file.GetPathUTF8().c_str(), how);
  if (!handle) return nullptr;
  IQzStream* stream = MakeStream(cls, new FileXferBytes(handle), &file);
  if (stream) NoteFileStreamOpened(file, cls == kFileStreamWriteBoss);
  return stream;
}

IQzStream* MakeMemoryStream(ClassID cls, std::string content, MemoryXferBytes** bytes) {
  auto* memory = new MemoryXferBytes(std::move(content));
  IQzStream* stream = MakeStream(cls, memory, nullptr);
  if (bytes) *bytes = stream ? memory : nullptr;
  return stream;
}

}  // namespace

FileStreamFaults& GetFileStreamFaults() {
  static FileStreamFaults faults;
  return faults;
}

void RegisterStreamParts() {
  GetFileStreamFaults() = FileStreamFaults{};
  RegisterHostImplementation<XferBytesHolderImpl>(kXferBytesHolderImpl);
  RegisterHostImplementation<FileStreamDataImpl>(kFileStreamDataImpl);
  RegisterHostImplementation<CStreamRead>(kStreamReadImpl);
  RegisterHostImplementation<CStreamWrite>(kStreamWriteImpl);
  const InterfaceImplementation holder{IID_IXFERBYTESHOLDER, kXferBytesHolderImpl};
  const InterfaceImplementation fileData{IID_IFILESTREAMDATA, kFileStreamDataImpl};
  const InterfaceImplementation reader{IID_IQZSTREAM, kStreamReadImpl};
  const InterfaceImplementation writer{IID_IQZSTREAM, kStreamWriteImpl};
  DeclareClass({kFileStreamReadBoss, false, {reader, holder, fileData}});
  DeclareClass({kFileStreamWriteBoss, false, {writer, holder, fileData}});
  DeclareClass({kMemoryStreamReadBoss, false, {reader, holder}});
  DeclareClass({kMemoryStreamWriteBoss, false, {writer, holder}});
}

uint32_t MemoryXferBytes::Read(void* buffer, uint32_t count) {
  if (read_ >= readLimit_) {
    state_ = kStreamStateFailure;
    return 0;
  }
  size_t n = std::min<size_t>(count, bytes_.size() - std::min(position_, bytes_.size()));
  n = std::min(n, readLimit_ - read_);
  if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  read_ += n;
  if (n < count && state_ == kStreamStateGood) state_ = kStreamStateEOF;
  return static_cast<uint32_t>(n);
}

uint32_t MemoryXferBytes::Write(const void* buffer, uint32_t count) {
  const size_t room = writeCap_ > position_ ? writeCap_ - position_ : 0;
  const size_t n = std::min<size_t>(count, room);
  if (position_ > bytes_.size()) bytes_.resize(position_, '\0');
  bytes_.replace(position_, std::min(n, bytes_.size() - position_),
                 static_cast<const char*>(buffer), n);
  position_ += n;
  if (n < count) state_ = kStreamStateFailure;
  return static_cast<uint32_t>(n);
}

int64_t MemoryXferBytes::Seek(int64_t offset, SeekFrom origin) {
  int64_t base = 0;
  switch (origin) {
    case kSeekFromStart: base = 0; break;
    case kSeekFromCurrent: base = static_cast<int64_t>(position_); break;
    case kSeekFromEnd: base = static_cast<int64_t>(bytes_.size()); break;
    default: return -1;
  }
  if (base + offset < 0) return -1;
  position_ = static_cast<size_t>(base + offset);
  if (state_ == kStreamStateEOF) state_ = kStreamStateGood;
  return static_cast<int64_t>(position_);
}

IQzStream* CreateMemoryStreamRead(std::string content, MemoryXferBytes** bytes) {
  return MakeMemoryStream(kMemoryStreamReadBoss, std::move(content), bytes);
}

IQzStream* CreateMemoryStreamWrite(MemoryXferBytes** bytes) {
  return MakeMemoryStream(kMemoryStreamWriteBoss, std::string(), bytes);
}

}  // namespace host

IQzStream* StreamUtil::CreateFileStreamRead(const FVFile& file, uint32_t, uint32_t, uint32_t) {
  return host::OpenFileStream(kFileStreamReadBoss, file, "rb");
}

IQzStream* StreamUtil::CreateFileStreamWrite(const FVFile& file, uint32_t, uint32_t type,
                                              uint32_t creator) {
  IQzStream* stream = host::OpenFileStream(kFileStreamWriteBoss, file, "wb");
  if (stream) {
    using vendra::tqs::TqOSTypeAttribute;
    if (type != 0) file.GetTqFile().SetAttribute(TqOSTypeAttribute::kType, type);
    if (creator != 0) file.GetTqFile().SetAttribute(TqOSTypeAttribute::kCreator, creator);
  }
  return stream;
}
