/*
 * Writes ZIP archives front to back, stepping back to patch each new entry's CRC-32 and sizes.
 * AddSubStream puts out a local header and appends a record to entries_, FinalizeStream completes
 * that last record when the entry's stream is released, and Finish turns the list into the central
 * directory. entry_open_ allows one unfinished entry at a time, and failure_ carries errors from a
 * stream's release to Finish. The clone variant first appends the source's surviving entries to
 * the same list, so one directory covers both.
 */
#include "zeblib/ZipFileWriter.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <vector>

#include "zeblib/RarerException.h"
#include "zeblib/ZipFormat.h"
#include "zeblib/ZipOutputStream.h"

namespace zeblib {

using namespace zipformat;

namespace {

constexpr char kDefaultMimeType[] = "application/epub+zip";
constexpr uint32_t kDataDescriptorSize = 12;  // CRC-32 and the two sizes, after an optional signature

// The zeros at 14, 18 and 22 hold the place of the CRC-32 and sizes until FinalizeStream knows
// them. The casts lose nothing: AddSubStream caps the name at 65535 bytes and takes the extra
// length as 16 bits.
void FillLocalHeader(uint8_t* h, const ZipEntryRecord& r) {
  PutU32(h, kLocalHeaderSignature);
  PutU16(h + 4, kVersion);
  PutU16(h + kLocalFlagsOffset, r.flags);
  PutU16(h + 8, r.method);
  PutU16(h + 10, r.time);
  PutU16(h + 12, r.date);
  PutU32(h + kLocalCrcOffset, 0);
  PutU32(h + 18, 0);
  PutU32(h + 22, 0);
  PutU16(h + kLocalNameLengthOffset, static_cast<uint16_t>(r.name.size()));
  PutU16(h + kLocalExtraLengthOffset, static_cast<uint16_t>(r.extra_field.size()));
}

void FillCentralHeader(uint8_t* h, const ZipEntryRecord& r) {
  PutU32(h, kCentralHeaderSignature);
  PutU16(h + 4, kVersionMadeBy);
  PutU16(h + 6, kVersion);
  PutU16(h + 8, r.flags);
  PutU16(h + 10, r.method);
  PutU16(h + 12, r.time);
  PutU16(h + 14, r.date);
  PutU32(h + 16, r.crc32);
  PutU32(h + 20, r.compressed_size);
  PutU32(h + 24, r.uncompressed_size);
  PutU16(h + 28, static_cast<uint16_t>(r.name.size()));
  PutU16(h + 30, static_cast<uint16_t>(r.extra_field.size()));
  PutU16(h + 32, static_cast<uint16_t>(r.comment.size()));
  PutU16(h + 34, 0);  // disk number start
  PutU16(h + 36, 0);  // internal attributes
  PutU32(h + 38, r.external_attributes);
  PutU32(h + 42, r.local_header_offset);
}

}  // namespace

ZipFileWriterImpl::~ZipFileWriterImpl() = default;

Result ZipFileWriterImpl::Start(const SmartPtr<OutputStream>& stream, const std::string& mimeType) {
  if (output_ || !stream) return kResultInvalidArgument;
  output_ = stream;
  if (!mimeType.empty()) mime_type_ = mimeType;
  DosDateTime now;
  GetCurrentDosDateTime(now.date, now.time);
  // With no extra field, the content begins 38 bytes into the entry: 30 of header and 8 of name.
  SmartPtr<OutputStream> entry = AddSubStream("mimetype", false, &now, 0, nullptr, 0, nullptr, 0);
  if (!entry) return kResultNoStream;
  const std::string content = mime_type_.empty() ? kDefaultMimeType : mime_type_;
  entry->Write(content.data(), static_cast<uint32_t>(content.size()));
  // Releasing the stream leads to FinalizeStream, so failure_ can be judged only after this.
  entry.Reset();
  return failure_.empty() ? kResultOk : kResultIOError;
}

SmartPtr<OutputStream> ZipFileWriterImpl::AddSubStream(const std::string& name, bool compress,
                                                       const DosDateTime* dateTime, uint32_t externalAttributes,
                                                       const uint8_t* extra, uint16_t extraLength,
                                                       const uint8_t* comment, uint16_t commentLength) {
  if (entry_open_ || !output_) throw RarerException("Logic error: invalid call to AddSubStream");
  if (name.size() > 0xFFFF) throw RarerException("Rarer: Path too long!");
  if (entries_.size() >= kMaxEntries) throw RarerException("Rarer: Too many entries!");
  ZipEntryRecord record;
  record.name = MakeZipEntryName(name);
  std::string folded = FoldedName(record.name);
  if (folded_names_.count(folded) != 0) throw RarerException("Rarer: Duplicate entry name!");
  // Set before the first byte goes out: if a write below throws, the writer stays closed to
  // further entries, which would otherwise follow a broken header.
  entry_open_ = true;

  record.method = compress ? kMethodDeflated : kMethodStored;
  record.flags = NeedsUtf8Flag(record.name) ? kFlagUtf8Name : 0;
  if (dateTime) {
    record.date = dateTime->date;
    record.time = dateTime->time;
  }
  if (extra && extraLength > 0) record.extra_field.assign(extra, extra + extraLength);
  if (comment && commentLength > 0) record.comment.assign(comment, comment + commentLength);
  record.external_attributes = externalAttributes;

  record.local_header_offset = OutputPosition();
  uint8_t header[kLocalHeaderSize];
  FillLocalHeader(header, record);
  WriteOut(header, kLocalHeaderSize);
  WriteOut(record.name.data(), static_cast<uint32_t>(record.name.size()));
  WriteOut(record.extra_field.data(), static_cast<uint32_t>(record.extra_field.size()));
  record.local_header_size = OutputPosition() - record.local_header_offset;
  // Listed only once its header is out in full. FinalizeStream relies on the open entry being the
  // last in the list.
  entries_.push_back(std::move(record));
  folded_names_.insert(std::move(folded));

  SmartPtr<ZipOutputStream> deflater;
  if (compress) deflater = CreateZipOutputStream(output_);
  // A stored entry writes straight to the output; a deflated one goes through the deflater, which
  // writes there in turn.
  SmartPtr<OutputStream> inner = deflater ? SmartPtr<OutputStream>(deflater) : output_;
  return MakeSmart<ClientOutputStream>(SmartPtr<ZipFileWriterImpl>(this), inner, deflater);
}

void ZipFileWriterImpl::FinalizeStream(uint32_t byteCount, uint32_t crc) {
  if (entries_.empty() || !entry_open_ || !output_) {
    throw RarerException("Logic error: invalid call to FinalizeStream");
  }
  // The compressed size is measured from output positions. An entry at 100 with a 5-byte name and
  // no extra field has its data at 135; if the output now stands at 185, 50 bytes were written.
  uint32_t end = OutputPosition();
  ZipEntryRecord& record = entries_.back();
  uint64_t data_start = uint64_t{record.local_header_offset} + record.local_header_size;
  if (end < data_start) throw RarerException("I/O error: Write failure");
  record.uncompressed_size = byteCount;
  record.compressed_size = static_cast<uint32_t>(end - data_start);
  record.crc32 = crc;
  if (record.method == kMethodStored && record.compressed_size != byteCount) {
    throw RarerException("Logic error: Miscalculated compress size");
  }
  uint8_t patch[12];
  PutU32(patch, record.crc32);
  PutU32(patch + 4, record.compressed_size);
  PutU32(patch + 8, record.uncompressed_size);
  // CRC-32 and both sizes lie side by side from offset 14, so one 12-byte write covers them. The
  // seek back to the end afterwards is what lets the next header follow the data.
  SeekOutput(record.local_header_offset + kLocalCrcOffset);
  WriteOut(patch, sizeof(patch));
  SeekOutput(end);
  entry_open_ = false;
}

void ZipFileWriterImpl::RecordFailure(const std::string& message) {
  if (failure_.empty()) failure_ = message.empty() ? "I/O error: Write failure" : message;
}

void ZipFileWriterImpl::Abort() {
  entries_.clear();
  folded_names_.clear();
  if (output_) output_->Seek(0, kSeekBegin);
}

Result ZipFileWriterImpl::RemoveEntry(const std::string& name) {
  // The name is compared as given, without MakeZipEntryName: an entry added as "a\b" is listed,
  // and must be removed, as "a/b".
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const ZipEntryRecord& r) { return NamesEqualNoCase(r.name, name); });
  if (it == entries_.end()) return kResultEntryNotFound;
  // Its stream patches the last record when it goes; without it, that would
  // be another entry's header, and a broken archive would finish as good.
  if (entry_open_ && std::next(it) == entries_.end()) {
    throw RarerException("Logic error: invalid call to RemoveEntry");
  }
  // Frees the name for a new AddSubStream, and must come before the erase that destroys it->name.
  // The entry's bytes stay in the output; it merely gets no directory record.
  folded_names_.erase(FoldedName(it->name));
  entries_.erase(it);
  return kResultOk;
}

Result ZipFileWriterImpl::Finish() {
  if (!output_) return kResultInvalidArgument;
  // Outside the try, so the output is kept and the caller can release the stream and call Finish
  // again. With a failure recorded this check is skipped, and the failure is thrown instead.
  if (failure_.empty()) CheckNoEntryOpen();
  try {
    CheckNoFailure();
    WriteCentralDirectory();
  } catch (...) {
    output_.Reset();
    throw;
  }
  output_.Reset();
  return kResultOk;
}

void ZipFileWriterImpl::CheckNoEntryOpen() const {
  if (entry_open_) throw RarerException("Logic error: invalid call to Finish");
}

void ZipFileWriterImpl::CheckNoFailure() const {
  if (!failure_.empty()) throw RarerException(failure_);
}

void ZipFileWriterImpl::WriteCentralDirectory() {
  if (entries_.size() > kMaxEntries) throw RarerException("Rarer: Too many entries!");
  uint32_t start = OutputPosition();
  for (const ZipEntryRecord& record : entries_) {
    uint8_t header[kCentralHeaderSize];
    FillCentralHeader(header, record);
    WriteOut(header, kCentralHeaderSize);
    WriteOut(record.name.data(), static_cast<uint32_t>(record.name.size()));
    WriteOut(record.extra_field.data(), static_cast<uint32_t>(record.extra_field.size()));
    WriteOut(record.comment.data(), static_cast<uint32_t>(record.comment.size()));
  }
  uint32_t end = OutputPosition();
  // Zeroed because the disk numbers and the archive comment length are not set below and must be
  // 0.
  uint8_t record[kEndRecordSize] = {};
  PutU32(record, kEndRecordSignature);
  PutU16(record + 8, static_cast<uint16_t>(entries_.size()));
  PutU16(record + 10, static_cast<uint16_t>(entries_.size()));
  // With only the default "mimetype" entry, its 38 + 20 bytes put the start at 58, and a directory
  // of 46 + 8 bytes makes the size 54.
  PutU32(record + 12, end - start);
  PutU32(record + 16, start);
  WriteOut(record, kEndRecordSize);
  // Called for its check alone: the end record itself may have pushed the archive past the largest
  // position.
  OutputPosition();
}

uint32_t ZipFileWriterImpl::OutputPosition() {
  int32_t position = output_->Tell();
  if (position < 0) {
    // Recorded as well as thrown, here and in the two helpers below, so that Finish still fails if
    // the exception is swallowed while a stream is being released.
    RecordFailure("Rarer: Archive too large!");
    throw RarerException("Rarer: Archive too large!");
  }
  return static_cast<uint32_t>(position);
}

void ZipFileWriterImpl::WriteOut(const void* bytes, uint32_t size) {
  if (size == 0) return;
  if (output_->Write(bytes, size) != size) {
    RecordFailure("I/O error: Write failure");
    throw RarerException("I/O error: Write failure");
  }
}

void ZipFileWriterImpl::SeekOutput(uint32_t position) {
  // The range check comes first so that the cast to a signed position cannot change the value.
  if (position > kMaxArchiveSize || !output_->Seek(static_cast<int32_t>(position), kSeekBegin)) {
    RecordFailure("I/O error: Write failure");
    throw RarerException("I/O error: Write failure");
  }
}

CloneZipFileWriterImpl::CloneZipFileWriterImpl(SmartPtr<ZipFileReaderImpl> source) : source_(std::move(source)) {
  // Start with an empty mimeType then keeps the source's type. The parameter has been moved from,
  // so only source_ can be used here.
  mime_type_ = source_->GetMimeType();
}

CloneZipFileWriterImpl::~CloneZipFileWriterImpl() = default;

Result CloneZipFileWriterImpl::RemoveEntry(const std::string& name) {
  // The name may stand for an entry of this update, of the source, or of
  // neither; whichever holds it loses it.
  static_cast<void>(ZipFileWriterImpl::RemoveEntry(name));
  // The source's own spelling, so that Finish skips exactly what lookups find.
  if (source_) {
    if (const ZipEntryRecord* record = source_->FindRecord(name)) removed_.insert(record->name);
  }
  return kResultOk;
}

bool CloneZipFileWriterImpl::Replaced(const ZipEntryRecord& record, const std::set<std::string>& written) const {
  // removed_ holds exact source names, while written is folded: a new "toc.ncx" also displaces the
  // source's "Toc.ncx".
  return removed_.count(record.name) > 0 || written.count(FoldedName(record.name)) > 0;
}

Result CloneZipFileWriterImpl::Finish() {
  if (!output_) {
    source_.Reset();
    return kResultInvalidArgument;
  }
  if (failure_.empty()) CheckNoEntryOpen();
  try {
    CheckNoFailure();
    // Copying comes before the base Finish, because the central directory must follow the data of
    // all entries.
    if (source_) {
      // A set, not a walk of the list per record: archives hold up to 65535.
      std::set<std::string> written;
      for (const ZipEntryRecord& r : entries_) written.insert(FoldedName(r.name));
      for (const ZipEntryRecord& record : source_->Records()) {
        if (Replaced(record, written)) continue;
        CopySourceEntry(record);
        // Of several source records whose names match when folded, only the first is copied.
        written.insert(FoldedName(record.name));
      }
    }
  } catch (...) {
    // Drops the output so that a second Finish cannot put a directory behind a partial copy; it
    // returns kResultInvalidArgument.
    output_.Reset();
    source_.Reset();
    throw;
  }
  Result result = ZipFileWriterImpl::Finish();
  source_.Reset();
  return result;
}

// The local header's own name and extra lengths count, not the central
// directory's: other tools write different extra fields in the two places.
// What they span must end where the source lays out the next entry, or the
// copy would carry another entry's bytes as this one's.
void CloneZipFileWriterImpl::CopySourceEntry(const ZipEntryRecord& record) {
  InputStream* in = source_->ArchiveStream().Get();
  const uint32_t archive_size = source_->ArchiveSize();
  if (!in || record.local_header_offset > kMaxArchiveSize ||
      !in->Seek(static_cast<int32_t>(record.local_header_offset), kSeekBegin)) {
    throw RarerException("I/O Error");
  }
  uint8_t header[kLocalHeaderSize];
  if (in->Read(header, kLocalHeaderSize) != kLocalHeaderSize) throw RarerException("I/O Error");
  // Summed in 64 bits so that large sizes cannot wrap. Offset 1000, name 8, extra 4 and 500 bytes
  // of data give 1000 + 30 + 8 + 4 + 500 = 1542, hence a length of 542.
  uint64_t data_end = uint64_t{record.local_header_offset} + kLocalHeaderSize +
                      GetU16(header + kLocalNameLengthOffset) + GetU16(header + kLocalExtraLengthOffset) +
                      record.compressed_size;
  uint64_t length = data_end - record.local_header_offset;
  if (GetU16(header + kLocalFlagsOffset) & kFlagDataDescriptor) {
    // Room for the longer form, with a signature. Reading 16 bytes is possible after a 12-byte
    // descriptor too, since at least the central directory follows.
    uint8_t descriptor[4 + kDataDescriptorSize];
    if (data_end + sizeof(descriptor) > archive_size || !in->Seek(static_cast<int32_t>(data_end), kSeekBegin) ||
        in->Read(descriptor, sizeof(descriptor)) != sizeof(descriptor)) {
      throw RarerException("I/O Error");
    }
    // The signature alone proves nothing, as an unsigned descriptor starts with a CRC-32 that
    // could have the same value; the next word must be the record's CRC-32. The length of 542
    // above grows to 558 if signed, 554 if not.
    bool signed_descriptor = GetU32(descriptor) == kDataDescriptorSignature && GetU32(descriptor + 4) == record.crc32;
    length += kDataDescriptorSize + (signed_descriptor ? 4 : 0);
  }
  // The seek returns to the local header, since the reads above moved the stream.
  if (!FitsWithin(record.local_header_offset, length, source_->DataLimit(record)) ||
      !in->Seek(static_cast<int32_t>(record.local_header_offset), kSeekBegin)) {
    throw RarerException("I/O Error");
  }

  // CRC-32, sizes, flags and comment carry over unchanged because the bytes do, including any data
  // descriptor. Only the position and the local header size, 42 in the example, are set anew.
  ZipEntryRecord copy = record;
  copy.local_header_offset = OutputPosition();
  copy.local_header_size = static_cast<uint32_t>(data_end - record.local_header_offset - record.compressed_size);
  std::vector<uint8_t> buffer(kIoBlockSize);
  for (uint64_t left = length; left > 0;) {
    // A length of 150000 goes out as 65536, 65536 and 18928 bytes.
    uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(left, kIoBlockSize));
    if (in->Read(buffer.data(), chunk) != chunk) throw RarerException("I/O Error");
    if (output_->Write(buffer.data(), chunk) != chunk) {
      RecordFailure("I/O Error");
      throw RarerException("I/O Error");
    }
    left -= chunk;
  }
  if (entries_.size() >= kMaxEntries) throw RarerException("Rarer: Too many entries!");
  // Added after the last byte is copied, so the directory never lists a partial entry.
  entries_.push_back(std::move(copy));
}

void CloneZipFileWriterImpl::Abort() {
  ZipFileWriterImpl::Abort();
  // From here on source_ is null, which RemoveEntry and Finish allow for.
  source_.Reset();
  removed_.clear();
}

SmartPtr<IZipFileWriter> CreateZipFileWriter() { return MakeSmart<ZipFileWriterImpl>(); }

std::string MakeZipEntryName(const std::string& path) {
  // The prefix goes first, so that the slash behind it becomes the leading one: "C:\books\a.txt"
  // ends as "books/a.txt". Only one slash is dropped, so "//a" becomes "/a".
  std::string name = (path.size() >= 2 && path[1] == ':') ? path.substr(2) : path;
  std::replace(name.begin(), name.end(), '\\', '/');
  if (!name.empty() && name.front() == '/') name.erase(0, 1);
  return name;
}

}  // namespace zeblib
