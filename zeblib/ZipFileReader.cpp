#include "zeblib/ZipFileReader.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <stdexcept>

#include "platform/tqs/TqFile.h"
#include "zeblib/PackageUtils.h"
#include "zeblib/RarerException.h"
#include "zeblib/StreamFactories.h"
#include "zeblib/ZipFileWriter.h"
#include "zeblib/ZipFormat.h"
#include "zeblib/ZipInputStream.h"

namespace zeblib {

using namespace zipformat;

namespace {

// The end record may be followed by a comment of up to 65513 bytes.
constexpr uint32_t kEndSearchRegion = 65535;
constexpr uint32_t kEndSearchChunk = 64;
// Deflated entries up to this size are inflated into memory rather than into
// a temporary file, whose creation and removal cost more than inflating them.
constexpr uint32_t kMaxInMemoryEntry = 4 << 20;
// A media type is a short token; a larger "mimetype" entry is hostile.
constexpr uint32_t kMaxMimeTypeSize = 256;

struct EndRecord {
  uint32_t position = 0;
  uint16_t disk_entries = 0;
  uint16_t total_entries = 0;
  uint32_t directory_size = 0;
  uint32_t directory_offset = 0;
};

constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kZip64LocatorSize = 20;

void SeekTo(InputStream& stream, uint64_t position) {
  if (position > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
      !stream.Seek(static_cast<int32_t>(position), kSeekBegin)) {
    throw RarerException("I/O error: read failure");
  }
}

void ReadExact(InputStream& stream, void* buffer, uint32_t size, const char* message) {
  if (size > 0 && stream.Read(buffer, size) != size) throw RarerException(message);
}

std::vector<uint8_t> ReadBytes(InputStream& stream, uint32_t size) {
  std::vector<uint8_t> bytes(size);
  ReadExact(stream, bytes.data(), size, "I/O error");
  return bytes;
}

// The archive's size; refuses archives that 32-bit signed positions cannot
// address, and streams whose end lies beyond the position they report.
uint32_t MeasureArchive(InputStream& stream) {
  if (!stream.Seek(0, kSeekEnd)) throw RarerException("I/O error: read failure");
  int32_t size = stream.Tell();
  if (size < 0) throw RarerException("Archive too large");
  SeekTo(stream, static_cast<uint32_t>(size));
  uint8_t probe;
  if (stream.Read(&probe, 1) != 0) throw RarerException("Archive too large");
  return static_cast<uint32_t>(size);
}

bool ReadEndRecordAt(InputStream& stream, uint32_t position, uint32_t size, EndRecord& record) {
  uint8_t bytes[kEndRecordSize];
  SeekTo(stream, position);
  ReadExact(stream, bytes, kEndRecordSize, "I/O error: read failure");
  if (!FitsWithin(position, uint64_t{kEndRecordSize} + GetU16(bytes + 20), size)) return false;
  record.position = position;
  record.disk_entries = GetU16(bytes + 8);
  record.total_entries = GetU16(bytes + 10);
  record.directory_size = GetU32(bytes + 12);
  record.directory_offset = GetU32(bytes + 16);
  return true;
}

// An end record that defers its counts to ZIP64 records, which this engine
// does not read: what it gives is only part of the archive.
bool DefersToZip64(InputStream& stream, const EndRecord& end) {
  if (end.total_entries != 0xFFFF && end.disk_entries != 0xFFFF && end.directory_size != 0xFFFFFFFF &&
      end.directory_offset != 0xFFFFFFFF) {
    return false;
  }
  if (end.position < kZip64LocatorSize) return false;
  uint8_t locator[4];
  SeekTo(stream, end.position - kZip64LocatorSize);
  ReadExact(stream, locator, sizeof locator, "I/O error: read failure");
  return GetU32(locator) == kZip64LocatorSignature;
}

// Walks the last bytes of the archive backwards in small chunks; the record
// nearest the end whose comment fits wins.
EndRecord FindEndRecord(InputStream& stream, uint32_t size) {
  const uint32_t low = size > kEndSearchRegion ? size - kEndSearchRegion : 0;
  uint8_t chunk[kEndSearchChunk + 3];
  uint32_t carried = 0;  // bytes of the previous (later) chunk kept after this one
  for (uint32_t chunk_end = size; chunk_end > low;) {
    uint32_t length = std::min(kEndSearchChunk, chunk_end - low);
    uint32_t chunk_start = chunk_end - length;
    std::memmove(chunk + length, chunk, carried);
    SeekTo(stream, chunk_start);
    if (stream.Read(chunk, length) != length) throw RarerException("I/O Failure");
    for (uint32_t i = length; i-- > 0;) {
      if (i + 4 > length + carried || GetU32(chunk + i) != kEndRecordSignature) continue;
      uint32_t position = chunk_start + i;
      EndRecord record;
      if (size - position >= kEndRecordSize && ReadEndRecordAt(stream, position, size, record)) return record;
    }
    carried = std::min<uint32_t>(3, length);
    chunk_end = chunk_start;
  }
  throw RarerException("Failed to locate end record");
}

ZipEntryRecord ReadCentralHeader(InputStream& stream, uint64_t& position, uint32_t directory_end) {
  uint8_t h[kCentralHeaderSize];
  if (!FitsWithin(position, kCentralHeaderSize, directory_end)) {
    throw RarerException("Central directory out of bounds");
  }
  ReadExact(stream, h, kCentralHeaderSize, "I/O error: read failure");
  if (GetU32(h) != kCentralHeaderSignature) throw RarerException("Invalid CEN signature");
  uint16_t name_length = GetU16(h + 28);
  uint16_t extra_length = GetU16(h + 30);
  uint16_t comment_length = GetU16(h + 32);
  uint64_t variable = uint64_t{name_length} + extra_length + comment_length;
  if (!FitsWithin(position + kCentralHeaderSize, variable, directory_end)) {
    throw RarerException("Central directory out of bounds");
  }
  position += kCentralHeaderSize + variable;

  ZipEntryRecord record;
  std::vector<uint8_t> name = ReadBytes(stream, name_length);
  record.name.assign(name.begin(), name.end());
  record.extra_field = ReadBytes(stream, extra_length);
  record.comment = ReadBytes(stream, comment_length);
  record.flags = GetU16(h + 8);
  record.method = GetU16(h + 10);
  if (record.method != kMethodStored && record.method != kMethodDeflated) {
    throw RarerException("Invalid compression");
  }
  record.time = GetU16(h + 12);
  record.date = GetU16(h + 14);
  record.crc32 = GetU32(h + 16);
  record.compressed_size = GetU32(h + 20);
  record.uncompressed_size = GetU32(h + 24);
  record.external_attributes = GetU32(h + 38);
  record.local_header_offset = GetU32(h + 42);
  return record;
}

// Each entry's local header and data must lie before the central directory,
// and no two entries may share bytes: overlapping entries would let a small
// archive expand into many copies of one bomb. An entry takes at least its
// fixed local header, its name (the local one must be the record's) and its
// compressed data; what follows bounds the rest of its real header, which is
// known only when the entry is opened. Returns those bounds in record order.
std::vector<uint32_t> CheckEntryLayout(const std::vector<ZipEntryRecord>& entries, size_t first,
                                       uint32_t directory_offset) {
  struct Span {
    uint64_t begin;
    uint64_t end;
    size_t record;
  };
  std::vector<Span> spans;
  for (size_t i = first; i < entries.size(); ++i) {
    const ZipEntryRecord& e = entries[i];
    uint64_t length = uint64_t{kLocalHeaderSize} + e.name.size() + e.compressed_size;
    if (!FitsWithin(e.local_header_offset, length, directory_offset)) {
      throw RarerException("Entry data out of bounds");
    }
    spans.push_back({e.local_header_offset, e.local_header_offset + length, i});
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
  std::vector<uint32_t> limits(entries.size() - first, directory_offset);
  for (size_t i = 0; i < spans.size(); ++i) {
    const uint64_t next = i + 1 < spans.size() ? spans[i + 1].begin : directory_offset;
    if (next < spans[i].end) throw RarerException("Entry data out of bounds");
    limits[spans[i].record - first] = static_cast<uint32_t>(next);
  }
  return limits;
}

// An inflated entry small enough to keep in memory, where creating and
// deleting a temporary file would cost far more than the inflation.
class InflatedInputStream : public InputStream {
 public:
  InflatedInputStream(std::unique_ptr<uint8_t[]> data, uint32_t size) : data_(std::move(data)), size_(size) {}

  bool Seek(int32_t offset, uint32_t origin) override {
    int64_t base = origin == kSeekCurrent ? position_ : origin == kSeekEnd ? size_ : 0;
    int64_t target = base + offset;
    if (target < 0 || target > size_) return false;
    position_ = static_cast<uint32_t>(target);
    return true;
  }
  int32_t Tell() override { return static_cast<int32_t>(position_); }
  uint32_t Read(void* buffer, uint32_t count) override {
    uint32_t n = std::min(count, size_ - position_);
    if (n > 0) std::memcpy(buffer, data_.get() + position_, n);
    position_ += n;
    return n;
  }

 private:
  std::unique_ptr<uint8_t[]> data_;
  uint32_t size_;
  uint32_t position_ = 0;
};

// The declared size was checked against the archive's, and inflation never
// goes past it, so the buffer is both bounded and exact.
SmartPtr<InputStream> InflateToMemory(ZipInputStream& inflater, uint32_t size) {
  std::unique_ptr<uint8_t[]> data(new uint8_t[size > 0 ? size : 1]);
  if (size > 0 && inflater.Read(data.get(), size) != size) throw std::runtime_error("Failed to copy zip stream!");
  uint8_t probe;
  if (inflater.Read(&probe, 1) != 0 || !inflater.Verified()) throw std::runtime_error("Failed to copy zip stream!");
  return MakeSmart<InflatedInputStream>(std::move(data), size);
}

// Inflates a whole entry into a temporary file and opens it for reading; the
// file goes with the stream. An entry that does not inflate to exactly what
// its record declares leaves nothing behind.
SmartPtr<InputStream> InflateToTempFile(ZipInputStream& inflater) {
  vendra::tqs::TqFile temp;
  if (!CreateTempFile(temp)) throw std::runtime_error("Failed to get temporary file");
  SmartPtr<OutputStream> out = CreateOutputStreamForFile(temp);
  // Large blocks: the file output is unbuffered, so each block is a system call.
  bool copied = out && CopyStream(&inflater, out.Get(), kIoBlockSize).IsOk() && inflater.Verified();
  out.Reset();
  SmartPtr<InputStream> in;
  if (copied) in = CreateTempFileInputStream(temp);
  if (!in) temp.Delete();
  if (!copied) throw std::runtime_error("Failed to copy zip stream!");
  return in;
}

void FillInfo(const ZipEntryRecord& record, ZipEntryInfo& info) {
  info.compressed_size = record.compressed_size;
  info.uncompressed_size = record.uncompressed_size;
  info.method = record.method;
  info.date = record.date;
  info.time = record.time;
  info.comment = record.comment.empty() ? nullptr : record.comment.data();
  info.comment_length = static_cast<uint32_t>(record.comment.size());
  info.extra = record.extra_field.empty() ? nullptr : record.extra_field.data();
  info.extra_length = static_cast<uint32_t>(record.extra_field.size());
  info.external_attributes = record.external_attributes;
}

}  // namespace

ZipFileReaderImpl::~ZipFileReaderImpl() = default;

Result ZipFileReaderImpl::Open(const SmartPtr<InputStream>& stream) {
  last_error_.clear();
  if (!stream) {
    last_error_ = "No archive stream";
    return kResultNoStream;
  }
  uint32_t size = 0;
  const size_t first = entries_.size();
  try {
    InputStream& in = *stream;
    SeekTo(in, 0);
    uint8_t signature[2];
    ReadExact(in, signature, 2, "I/O error: read failure");
    if (GetU16(signature) != 0x4B50) throw RarerException("Invalid signature");
    size = MeasureArchive(in);
    EndRecord end = FindEndRecord(in, size);
    if (DefersToZip64(in, end)) throw RarerException("ZIP64 archives not supported");
    if (end.disk_entries != end.total_entries) throw RarerException("Split archives not supported");
    if (!FitsWithin(end.directory_offset, uint64_t{kCentralHeaderSize} * end.total_entries, end.position)) {
      throw RarerException("Central directory out of bounds");
    }
    SeekTo(in, end.directory_offset);
    uint64_t position = end.directory_offset;
    for (uint32_t i = 0; i < end.total_entries; ++i) {
      entries_.push_back(ReadCentralHeader(in, position, end.position));
    }
    std::vector<uint32_t> limits = CheckEntryLayout(entries_, first, end.directory_offset);
    limits_.resize(first);
    limits_.insert(limits_.end(), limits.begin(), limits.end());
    // Lookups fold names, so of two names that match only one could ever be
    // read: the other would list bytes that are not its own.
    for (size_t i = first; i < entries_.size(); ++i) {
      if (!index_.emplace(FoldedName(entries_[i].name), i).second) throw RarerException("Duplicate entry name");
    }
  } catch (const std::exception& e) {
    entries_.clear();
    limits_.clear();
    index_.clear();
    last_error_ = e.what();
    return kResultNoStream;
  }
  stream_ = stream;
  archive_size_ = size;
  return ReadMimeType();
}

Result ZipFileReaderImpl::ReadMimeType() {
  const ZipEntryRecord* record = FindRecord("mimetype");
  if (!record) return kResultOk;
  // Checked before anything is allocated or inflated.
  uint32_t size = record->uncompressed_size;
  if (size == 0 || size > kMaxMimeTypeSize) {
    last_error_ = "Invalid mimetype entry size";
    return kResultNoStream;
  }
  SmartPtr<InputStream> entry = OpenEntryStream(record->name, false);
  if (!entry) return kResultNoStream;  // its reason is kept
  std::string mime(size, '\0');
  if (entry->Read(mime.data(), size) != size || entry->ReadFailed()) {
    last_error_ = "Failed to read mimetype entry";
    return kResultIOError;
  }
  mime_type_ = std::move(mime);
  return kResultOk;
}

const ZipEntryRecord* ZipFileReaderImpl::FindRecord(const std::string& name) const {
  auto found = index_.find(FoldedName(name));
  return found == index_.end() ? nullptr : &entries_[found->second];
}

uint32_t ZipFileReaderImpl::DataLimit(const ZipEntryRecord& record) const {
  return limits_[static_cast<size_t>(&record - entries_.data())];
}

SmartPtr<InputStream> ZipFileReaderImpl::OpenEntryStream(const std::string& name, bool direct) {
  const ZipEntryRecord* record = FindRecord(name);
  last_error_ = !stream_ ? "No archive open" : !record ? "Entry not found" : "";
  if (!record || !stream_) return nullptr;
  SmartPtr<InputStream> result;
  try {
    SeekTo(*stream_, record->local_header_offset);
    uint8_t header[kLocalHeaderSize];
    ReadExact(*stream_, header, kLocalHeaderSize, "I/O error: read failure");
    if ((record->flags & kFlagsUndecodable) != 0) throw RarerException("Encrypted or patched entry");
    // A header of another name is another entry's, or none at all.
    if (GetU32(header) != kLocalHeaderSignature || GetU16(header + kLocalNameLengthOffset) != record->name.size() ||
        ReadBytes(*stream_, static_cast<uint32_t>(record->name.size())) !=
            std::vector<uint8_t>(record->name.begin(), record->name.end())) {
      throw RarerException("Local header does not match its record");
    }
    uint64_t data_start = uint64_t{record->local_header_offset} + kLocalHeaderSize +
                          GetU16(header + kLocalNameLengthOffset) + GetU16(header + kLocalExtraLengthOffset);
    // The layout check bounded the header without its extra block.
    const uint32_t limit = DataLimit(*record);
    if (!FitsWithin(data_start, record->compressed_size, limit)) throw RarerException("Entry data out of bounds");
    SmartPtr<ZipFileReaderImpl> self(this);
    if (record->method == kMethodStored) {
      // The layout was checked for the compressed size: a stored entry that
      // declares another size would read the bytes of what follows it.
      if (record->compressed_size != record->uncompressed_size) throw RarerException("Stored entry sizes differ");
      if (!FitsWithin(data_start, record->compressed_size, archive_size_)) {
        throw RarerException("Entry data out of bounds");
      }
      result = MakeSmart<ClientInputStream>(self, stream_, static_cast<uint32_t>(data_start), record->compressed_size,
                                            record->crc32);
    } else {
      if (!FitsWithin(data_start, record->compressed_size, archive_size_)) {
        throw RarerException("Entry data out of bounds");
      }
      // The inflater sees only this entry's compressed bytes.
      auto compressed =
          MakeSmart<ClientInputStream>(nullptr, stream_, static_cast<uint32_t>(data_start), record->compressed_size);
      auto inflater = MakeSmart<ZipInputStream>(compressed, record->uncompressed_size, record->crc32);
      if (direct) {
        result = MakeSmart<ClientInputStream>(self, inflater, static_cast<uint32_t>(data_start),
                                              record->uncompressed_size, std::nullopt, true);
      } else {
        SmartPtr<InputStream> file = record->uncompressed_size <= kMaxInMemoryEntry
                                         ? InflateToMemory(*inflater, record->uncompressed_size)
                                         : InflateToTempFile(*inflater);
        if (file) result = MakeSmart<ClientInputStream>(self, file, 0, record->uncompressed_size, std::nullopt, true);
      }
    }
  } catch (const std::exception& e) {
    // What was made before the failure is the answer.
    if (!result) last_error_ = e.what();
  }
  if (result) {
    ++open_streams_;
  } else if (last_error_.empty()) {
    last_error_ = "Failed to open entry";
  }
  return result;
}

void ZipFileReaderImpl::Close() {
  stream_.Reset();
  entries_.clear();
  limits_.clear();
  index_.clear();
  archive_size_ = 0;
}

uint32_t ZipFileReaderImpl::GetEntryCount() const { return static_cast<uint32_t>(entries_.size()); }

Result ZipFileReaderImpl::GetEntry(uint32_t index, std::string& name, ZipEntryInfo* info) const {
  if (index >= entries_.size()) return kResultFailed;
  name = entries_[index].name;
  if (info) FillInfo(entries_[index], *info);
  return kResultOk;
}

void ZipFileReaderImpl::Enumerate(Enumerator& enumerator) {
  for (const ZipEntryRecord& record : entries_) {
    if (record.name == "mimetype") continue;
    ZipEntryInfo info;
    FillInfo(record, info);
    if (!enumerator.OnEntry(record.name, info)) return;
  }
}

bool ZipFileReaderImpl::HasEntry(const std::string& name) const { return FindRecord(name) != nullptr; }

bool ZipFileReaderImpl::GetEntryInfo(const std::string& name, ZipEntryInfo& info) const {
  const ZipEntryRecord* record = FindRecord(name);
  if (!record) return false;
  FillInfo(*record, info);
  return true;
}

SmartPtr<IZipFileWriter> ZipFileReaderImpl::CreateCloneWriter() {
  if (open_streams_ > 0) return nullptr;
  return MakeSmart<CloneZipFileWriterImpl>(SmartPtr<ZipFileReaderImpl>(this));
}

std::string ZipFileReaderImpl::GetMimeType() const { return mime_type_; }

void ZipFileReaderImpl::ReadCompleted() {
  if (open_streams_ == 0) throw std::runtime_error("Internal error!!! Too many calls to ReadCompleted!");
  --open_streams_;
}

SmartPtr<IZipFileReader> CreateZipFileReader() { return MakeSmart<ZipFileReaderImpl>(); }

}  // namespace zeblib
