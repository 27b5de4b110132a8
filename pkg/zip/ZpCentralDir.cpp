/*
 * Reads, checks, searches and writes the directory at the end of a ZIP archive. Reading runs in a
 * fixed order, end record, ZIP64 end record, entries, layout check, as each step uses the count,
 * size, offset or spans left by the ones before. Writing puts out the entries first and the end
 * records after them, which need the offset and size just measured. In between, entries are found
 * through a name index of slot numbers; removal leaves an empty slot so that the other numbers
 * stay valid, and the index is rebuilt when next needed.
 */
#include "pkg/zip/ZpCentralDir.h"

#include <algorithm>

#include "pkg/PackageException.h"
#include "pkg/PkgHexStrings.h"
#include "pkg/zip/ZpFileIO.h"

namespace pkg::zip {
namespace {

constexpr size_t kSearchBlock = 4096;
// Room reserved ahead for the records an archive claims; beyond it the
// sequence grows as records are actually read.
constexpr uint64_t kMaxReserve = 1u << 20;

}  // namespace

ZpCentralDir::ZpCentralDir(bool reserve) {
  if (reserve) entries_.reserve(10);
}

void ZpCentralDir::ReadEndRecord(IPkgFSFile& file, IPkgZipProperties& props) {
  if (!file.CanSeek()) ThrowPackageError(kErrEcdRead);
  // An end record without a comment sits exactly at the end of the file, so that place is tried
  // before the backward search.
  file.Seek(-static_cast<int64_t>(kZpEndCentralDirSize), kPkgSeekEnd);
  auto p = static_cast<uint64_t>(file.Tell());
  uint8_t raw[kZpEndCentralDirSize];
  ZpReadExact(file, raw, sizeof raw, kErrEcdRead);
  record_spans_.clear();
  if (ZpGet32(raw) == kZpEndCentralDirSignature) {
    end_ = ZpEndCentralDir::Decode(raw);
    record_spans_.emplace_back(p, p + kZpEndCentralDirSize);
  } else if (!FindEndRecordBackwards(file, p, props)) {
    throw PackageException(kErrEcdNotFound);
  }
  // These come from the narrow fields of the plain end record; ReadZip64EndRecord replaces them
  // when one of the fields is at its maximum.
  declared_count_ = end_.total_entries;
  size_ = end_.central_dir_size;
  offset_ = end_.central_dir_offset;
}

// Searches start positions below `below`, nearest first. Successive blocks
// overlap by 3 bytes so that no signature straddles a gap, and the search
// goes down to position 0.
bool ZpCentralDir::FindEndRecordBackwards(IPkgFSFile& file, uint64_t below,
                                          IPkgZipProperties& props) {
  std::vector<uint8_t> block(kSearchBlock);
  uint64_t hi = below;
  while (hi > 0) {
    // With below at 10,000 the first block covers start positions 5907 to 9999, the next 1814 to
    // 5906 and the last 0 to 1813. Reading 3 bytes beyond hi stays inside the file, because the
    // search starts a whole end record before its end.
    uint64_t lo = hi > kSearchBlock - 3 ? hi - (kSearchBlock - 3) : 0;
    auto n = static_cast<size_t>(hi + 3 - lo);
    ZpSeekTo(file, lo, kErrEcdRead);
    ZpReadExact(file, block.data(), n, kErrEcdRead);
    // n is at least 4, so the start value does not wrap; testing before the decrement lets the
    // unsigned index reach 0 and stop.
    for (size_t i = n - kZpSignatureSize + 1; i-- > 0;) {
      if (ZpGet32(&block[i]) == kZpEndCentralDirSignature) {
        TakeEndRecordAt(file, lo + i, props);
        return true;
      }
    }
    hi = lo;
  }
  return false;
}

void ZpCentralDir::TakeEndRecordAt(IPkgFSFile& file, uint64_t at, IPkgZipProperties& props) {
  uint8_t raw[kZpEndCentralDirSize];
  ZpSeekTo(file, at, kErrEcdRead);
  ZpReadExact(file, raw, sizeof raw, kErrEcdRead);
  end_ = ZpEndCentralDir::Decode(raw);
  // The comment belongs to the record's span, so CheckLayout also refuses entries that reach into
  // it.
  record_spans_.emplace_back(at, at + kZpEndCentralDirSize + end_.comment_length);
  if (end_.comment_length != 0) {
    comment_.assign(end_.comment_length, '\0');
    ZpReadExact(file, comment_.data(), comment_.size(), kErrCommentRead);
    props.SetZipProperty(kPkgRootPath, PkgPropZipComment, comment_, true);
  }
}

void ZpCentralDir::ReadZip64EndRecord(IPkgFSFile& file) {
  // A field at its maximum marks a value kept in the ZIP64 record; if none is, there is nothing
  // more to read.
  if (end_.total_entries != kZpMax16 && end_.central_dir_size != kZpMax32 &&
      end_.central_dir_offset != kZpMax32) {
    return;
  }
  if (!file.CanSeek()) ThrowPackageError(kErrZip64LocatorRead);
  uint64_t size = ZpFileSize(file);
  // The locator stands directly before the end record, so it is found by counting back from the
  // end of the file: in 1000 bytes without a comment, 20 + 22 puts it at 958.
  uint64_t back = kZpZip64EndCentralDirLocatorSize + kZpEndCentralDirSize + end_.comment_length;
  if (size < back) ThrowPackageError(kErrZip64LocatorRead);
  ZpSeekTo(file, size - back, kErrZip64LocatorRead);
  uint8_t loc[kZpZip64EndCentralDirLocatorSize];
  ZpReadExact(file, loc, sizeof loc, kErrZip64LocatorRead);
  locator_ = ZpZip64EndCentralDirLocator::Decode(loc);
  record_spans_.emplace_back(size - back, size - back + kZpZip64EndCentralDirLocatorSize);
  if (locator_.signature != kZpZip64EndCentralDirLocatorSignature) {
    ThrowPackageError(kErrBadZip64LocatorSignature);
  }

  // Comparing by subtraction avoids adding to an untrusted 64-bit offset, which could wrap; the
  // first test keeps the subtraction from going below 0.
  if (locator_.zip64_offset > size || size - locator_.zip64_offset < kZpZip64EndCentralDirSize) {
    ThrowPackageError(kErrZip64EcdRead);
  }
  ZpSeekTo(file, locator_.zip64_offset, kErrZip64EcdRead);
  uint8_t rec[kZpZip64EndCentralDirSize];
  ZpReadExact(file, rec, sizeof rec, kErrZip64EcdRead);
  zip64_end_ = ZpZip64EndCentralDir::Decode(rec);
  if (zip64_end_.signature != kZpZip64EndCentralDirSignature) {
    ThrowPackageError(kErrBadZip64EcdSignature);
  }
  record_spans_.emplace_back(locator_.zip64_offset,
                             locator_.zip64_offset + kZpZip64EndCentralDirSize);
  declared_count_ = zip64_end_.total_entries;
  size_ = zip64_end_.central_dir_size;
  offset_ = zip64_end_.central_dir_offset;
}

void ZpCentralDir::ReadEntries(IPkgFSFile& file, IPkgZipProperties& props) {
  // Every record takes at least 46 bytes, so a count the directory or the
  // file cannot hold is refused before anything is reserved for it.
  if (declared_count_ > kZpMaxEntryCount || declared_count_ > size_ / kZpCentralDirHeaderSize) {
    ThrowPackageError(kErrTooManyCdEntries);
  }
  if (file.CanSeek()) {
    uint64_t file_size = ZpFileSize(file);
    if (offset_ > file_size) ThrowPackageError(kErrCdhShortRead);
    uint64_t room = (file_size - offset_) / kZpCentralDirHeaderSize;
    if (declared_count_ > room) ThrowPackageError(kErrTooManyCdEntries);
    ZpSeekTo(file, offset_, kErrCdhShortRead);
  }
  entries_.reserve(entries_.size() + static_cast<size_t>(std::min(declared_count_, kMaxReserve)) + 10);

  const IPkgHexStrings& hex = *BasePkgHexStrings::GetInstance();
  for (uint64_t i = 0; i < declared_count_; ++i) {
    auto entry = std::make_shared<ZpCentralDirEntry>();
    entry->Read(file, props);
    // The slot is the one the push_back below will fill, so nothing may be added to entries_ in
    // between.
    if (!Index(entry->GetName(), entries_.size())) {
      // Lookups find a name's first record, but its properties have always
      // been those of its last.
      const ZpCentralDirHeader& h = entry->Header();
      props.SetZipProperty(entry->GetName(), PkgPropDosDate, hex.UInt16ToHex(h.mod_date), true);
      props.SetZipProperty(entry->GetName(), PkgPropDosTime, hex.UInt16ToHex(h.mod_time), true);
    }
    entries_.push_back(std::move(entry));
  }
  // Taken from where reading really stopped, not from the declared size. With 0, or with no
  // entries, CheckLayout adds no span for the directory.
  directory_end_ = file.CanSeek() ? static_cast<uint64_t>(file.Tell()) : 0;
}

// Each entry takes at least its fixed local header, its name (the local
// name must be the record's) and its compressed data. Spans of these sorted
// by start must not overlap one another, nor the directory or the end
// records; the next span's start then bounds the entry's real header, whose
// extra block is known only when it is read.
void ZpCentralDir::CheckLayout(IPkgFSFile& file) {
  const uint64_t file_size = ZpFileSize(file);
  struct Span {
    uint64_t begin;
    uint64_t end;
    ZpCentralDirEntry* entry;  // none for the directory and the end records
  };
  std::vector<Span> spans;
  spans.reserve(entries_.size() + record_spans_.size() + 1);
  // Every slot is dereferenced, so this has to run before RemoveEntry leaves any empty.
  for (const auto& entry : entries_) {
    // Each term is at most kZpMaxRecordValue or a 16-bit length.
    const uint64_t begin = entry->GetLocalHeaderOffset();
    const uint64_t end = begin + kZpLocalFileHeaderSize + entry->GetName().size() +
                         entry->GetCompressedSize();
    if (end > file_size) ThrowPackageError(kErrCdhShortRead);
    spans.push_back({begin, end, entry.get()});
  }
  if (directory_end_ > offset_) spans.push_back({offset_, directory_end_, nullptr});
  for (const auto& [begin, end] : record_spans_) spans.push_back({begin, end, nullptr});
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.begin < b.begin; });
  for (size_t i = 0; i < spans.size(); ++i) {
    // A header at 0 with a 5-byte name and 100 compressed bytes needs 0 to 135. If the next span
    // begins at 160 that is the entry's limit, leaving 25 bytes for the extra block and whatever
    // follows the data; at 130 the archive is refused. Two records that share a header offset fail
    // the same way.
    const uint64_t next = i + 1 < spans.size() ? spans[i + 1].begin : file_size;
    if (next < spans[i].end) ThrowPackageError(kErrCdhShortRead);
    if (spans[i].entry != nullptr) spans[i].entry->SetDataLimit(next);
  }
}

void ZpCentralDir::AddEntry(std::shared_ptr<ZpCentralDirEntry> entry) {
  size_ += entry->StoredSize();
  Index(entry->GetName(), entries_.size());
  entries_.push_back(std::move(entry));
}

bool ZpCentralDir::Index(const std::string& name, size_t slot) const {
  // A stale index is rebuilt from entries_ before its next use, so there is nothing to record now.
  if (index_stale_) return true;
  // emplace keeps an existing name, which is why lookups find the first of several records.
  if (index_.emplace(name, slot).second) return true;
  duplicates_ = true;
  return false;
}

void ZpCentralDir::RebuildIndex() const {
  index_.clear();
  // Must be cleared before the loop, since Index adds nothing while the index counts as stale.
  index_stale_ = false;
  duplicates_ = false;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i] != nullptr) Index(entries_[i]->GetName(), i);
  }
}

void ZpCentralDir::Compact() const {
  if (holes_ == 0) return;
  // Closing the gaps shifts later entries, for instance from slot 2 to 1, so the old slot numbers
  // are discarded with the index.
  std::erase(entries_, nullptr);
  holes_ = 0;
  index_stale_ = true;
  index_.clear();
}

std::shared_ptr<ZpCentralDirEntry> ZpCentralDir::FindEntry(const std::string& name) const {
  if (index_stale_) RebuildIndex();
  auto it = index_.find(name);
  if (it == index_.end()) return nullptr;
  return entries_[it->second];
}

bool ZpCentralDir::RemoveEntry(const std::string& name) {
  if (index_stale_) RebuildIndex();
  auto found = index_.find(name);
  if (found == index_.end()) return false;
  std::shared_ptr<ZpCentralDirEntry>& slot = entries_[found->second];
  // size_ may still be the figure an archive declared, so it is kept from dropping below 0.
  size_ -= std::min(size_, slot->StoredSize());
  if (duplicates_) {
    // The next record of that name must be found now.
    index_stale_ = true;
    index_.clear();
  } else {
    index_.erase(found);
  }
  // The slot is emptied rather than erased, which would shift the slots the index still refers to.
  slot.reset();
  ++holes_;
  return true;
}

void ZpCentralDir::WriteEntries(IPkgFSFile& target, IPkgZipProperties& props) {
  Compact();
  // The target must already stand where the directory is to begin. Both offset_ and size_ are
  // replaced by what is really written, for WriteEndRecord to use.
  offset_ = static_cast<uint64_t>(target.Tell());
  uint64_t total = 0;
  for (const auto& entry : entries_) total += entry->Write(target, props);
  size_ = total;
}

void ZpCentralDir::WriteEndRecord(IPkgFSFile& target, IPkgZipProperties& props) {
  std::string comment = props.GetZipProperty(kPkgRootPath, PkgPropZipComment, nullptr);
  // The comment length is stored in 16 bits.
  if (comment.size() > kZpMax16) ThrowPackageError(kErrBadArgument);
  Compact();
  uint64_t count = entries_.size();

  // The maximum itself is the marker for ZIP64, so it cannot stand for a real value: 65,534
  // entries fit the plain record, 65,535 do not.
  if (count >= kZpMax16 || size_ >= kZpMax32 || offset_ >= kZpMax32) {
    zip64_end_ = ZpZip64EndCentralDir();
    zip64_end_.version_made_by = kZpMadeByZip64;
    zip64_end_.version_needed = 0;  // as packages have always been written
    zip64_end_.entries_on_disk = zip64_end_.total_entries = count;
    zip64_end_.central_dir_size = size_;
    zip64_end_.central_dir_offset = offset_;
    locator_ = ZpZip64EndCentralDirLocator();
    // Read before the record is written, so it is that record's own start. Record, locator and end
    // record must follow each other without a gap, as the reader finds the locator by its distance
    // from the end.
    locator_.zip64_offset = static_cast<uint64_t>(target.Tell());
    uint8_t rec[kZpZip64EndCentralDirSize];
    zip64_end_.Encode(rec);
    ZpWriteAll(target, rec, sizeof rec);
    uint8_t loc[kZpZip64EndCentralDirLocatorSize];
    locator_.Encode(loc);
    ZpWriteAll(target, loc, sizeof loc);
  }

  end_ = ZpEndCentralDir();
  // Values that do not fit are stored as the maximum, which sends a reader to the ZIP64 record.
  end_.entries_on_disk = end_.total_entries = static_cast<uint16_t>(std::min<uint64_t>(count, kZpMax16));
  end_.central_dir_size = ZpClamp32(size_);
  end_.central_dir_offset = ZpClamp32(offset_);
  end_.comment_length = static_cast<uint16_t>(comment.size());
  uint8_t raw[kZpEndCentralDirSize];
  end_.Encode(raw);
  ZpWriteAll(target, raw, sizeof raw);
  ZpWriteAll(target, comment.data(), comment.size());
  comment_ = std::move(comment);
  declared_count_ = count;
}

}  // namespace pkg::zip
