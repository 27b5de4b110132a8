#include "pkg/zip/ZpCentralDirEntry.h"

#include <memory>
#include <utility>

#include "pkg/PackageException.h"
#include "pkg/PkgHexStrings.h"
#include "pkg/zip/ZpExtraBlock.h"
#include "pkg/zip/ZpFileIO.h"
#include "pkg/zip/ZpLocalFileEntry.h"

namespace pkg::zip {

ZpCentralDirEntry::ZpCentralDirEntry(const ZpCentralDirEntry& other)
    : header_(other.header_),
      name_(other.name_),
      tail_(other.tail_ != nullptr ? std::make_unique<Tail>(*other.tail_) : nullptr),
      uncompressed_size_(other.uncompressed_size_),
      compressed_size_(other.compressed_size_),
      local_header_offset_(other.local_header_offset_),
      data_limit_(other.data_limit_) {}

ZpCentralDirEntry& ZpCentralDirEntry::operator=(const ZpCentralDirEntry& other) {
  if (this == &other) return *this;
  header_ = other.header_;
  name_ = other.name_;
  tail_ = other.tail_ != nullptr ? std::make_unique<Tail>(*other.tail_) : nullptr;
  uncompressed_size_ = other.uncompressed_size_;
  compressed_size_ = other.compressed_size_;
  local_header_offset_ = other.local_header_offset_;
  data_limit_ = other.data_limit_;
  return *this;
}

ZpCentralDirEntry::~ZpCentralDirEntry() = default;

const std::vector<uint8_t>& ZpCentralDirEntry::GetExtra() const {
  static const std::vector<uint8_t> kNone;
  return tail_ != nullptr ? tail_->extra : kNone;
}

const std::string& ZpCentralDirEntry::GetComment() const {
  static const std::string kNone;
  return tail_ != nullptr ? tail_->comment : kNone;
}

ZpCentralDirEntry::Tail& ZpCentralDirEntry::MutableTail() {
  if (tail_ == nullptr) tail_ = std::make_unique<Tail>();
  return *tail_;
}

void ZpCentralDirEntry::Read(IPkgFSFile& file, IPkgZipProperties& props) {
  uint8_t raw[kZpCentralDirHeaderSize];
  ZpReadExact(file, raw, sizeof raw, kErrCdhShortRead);
  header_ = ZpCentralDirHeader::Decode(raw);
  if (header_.signature != kZpCentralDirHeaderSignature) ThrowPackageError(kErrBadCdhSignature);

  name_.assign(header_.name_length, '\0');
  ZpReadExact(file, name_.data(), name_.size(), kErrFileNameRead);
  tail_.reset();
  if (header_.extra_length != 0 || header_.comment_length != 0) {
    Tail& tail = MutableTail();
    tail.extra.assign(header_.extra_length, 0);
    ZpReadExact(file, tail.extra.data(), tail.extra.size(), kErrExtraFieldRead);
    tail.comment.assign(header_.comment_length, '\0');
    ZpReadExact(file, tail.comment.data(), tail.comment.size(), kErrCommentRead);
  }
  if (name_ == kPkgRootPath) ThrowPackageError(kErrBadArgument);

  uncompressed_size_ = header_.uncompressed_size;
  compressed_size_ = header_.compressed_size;
  local_header_offset_ = header_.local_header_offset;

  bool zip64_seen = false;
  ZpForEachExtraField(GetExtra(), [&](const ZpExtraField& f) {
    if (f.id == kZpZip64ExtraId && !zip64_seen) {
      zip64_seen = true;
      size_t at = 0;
      auto take = [&](uint32_t field, uint64_t& value) {
        if (field == kZpMax32 && f.size - at >= 8) {
          value = ZpGet64(f.data + at);
          at += 8;
        }
      };
      take(header_.uncompressed_size, uncompressed_size_);
      take(header_.compressed_size, compressed_size_);
      take(header_.local_header_offset, local_header_offset_);
    } else if (ZpTypeCreatorExtra::Matches(f.id, f.data, f.size)) {
      props.SetZipProperty(
          name_, PkgPropTypeCreator,
          BasePkgHexStrings::GetInstance()->BytesToHex(f.data + 4, kZpTypeCreatorValueSize), true);
    }
  });
  if (compressed_size_ > kZpMaxRecordValue || local_header_offset_ > kZpMaxRecordValue) {
    ThrowPackageError(kErrCdhShortRead);
  }
  if (uncompressed_size_ > kZpMaxRecordValue) ThrowPackageError(kErrFileSizeTooBig);
}

ZpZip64ExtraHeader ZpCentralDirEntry::CentralZip64Field() const {
  ZpZip64ExtraHeader zip64;
  if (uncompressed_size_ >= kZpMax32) zip64.Add(uncompressed_size_);
  if (compressed_size_ >= kZpMax32) zip64.Add(compressed_size_);
  if (local_header_offset_ >= kZpMax32) zip64.Add(local_header_offset_);
  return zip64;
}

uint64_t ZpCentralDirEntry::Write(IPkgFSFile& target, IPkgZipProperties& props) {
  std::string type_creator =
      ZpTakeEntryProperties(name_, props, &header_.mod_date, &header_.mod_time);

  ZpZip64ExtraHeader zip64 = CentralZip64Field();
  std::vector<uint8_t> extra =
      ZpRebuildExtraBlock(GetExtra(), NeedsZip64() ? &zip64 : nullptr, type_creator, nullptr);

  ZpCentralDirHeader out = header_;
  out.uncompressed_size = ZpClamp32(uncompressed_size_);
  out.compressed_size = ZpClamp32(compressed_size_);
  out.local_header_offset = ZpClamp32(local_header_offset_);
  out.name_length = static_cast<uint16_t>(name_.size());
  out.extra_length = static_cast<uint16_t>(extra.size());
  const std::string& comment = GetComment();
  out.comment_length = static_cast<uint16_t>(comment.size());

  uint8_t raw[kZpCentralDirHeaderSize];
  out.Encode(raw);
  ZpWriteAll(target, raw, sizeof raw);
  ZpWriteAll(target, name_.data(), name_.size());
  ZpWriteAll(target, extra.data(), extra.size());
  ZpWriteAll(target, comment.data(), comment.size());
  return sizeof raw + name_.size() + extra.size() + comment.size();
}

void ZpCentralDirEntry::SetSizes(uint64_t uncompressed, uint64_t compressed,
                                 ZpLocalFileEntry* pending_local) {
  if (uncompressed == 0) {
    compressed = 0;
    header_.method = kZpMethodStored;
    if (pending_local != nullptr) {
      pending_local->Header().method = kZpMethodStored;
      if (!pending_local->HasZip64()) pending_local->Header().compressed_size = 0;
    }
  }
  SetUncompressedSize(uncompressed);
  SetCompressedSize(compressed);
  if (NeedsZip64()) {
    std::vector<uint8_t> block;
    CentralZip64Field().AppendTo(block);
    SetExtra(std::move(block));
    header_.version_made_by = kZpMadeByZip64;
    header_.version_needed = kZpVersionZip64;
  } else {
    header_.version_made_by = kZpMadeByDefault;
    header_.version_needed = kZpVersionDefault;
  }
}

void ZpCentralDirEntry::SetName(std::string name) {
  if (name.size() > kZpMax16) ThrowPackageError(kErrBadArgument);
  name_ = std::move(name);
  header_.name_length = static_cast<uint16_t>(name_.size());
}

void ZpCentralDirEntry::SetExtra(std::vector<uint8_t> extra) {
  if (extra.size() > kZpMax16) ThrowPackageError(kErrBadArgument);
  header_.extra_length = static_cast<uint16_t>(extra.size());
  if (extra.empty() && tail_ == nullptr) return;
  MutableTail().extra = std::move(extra);
}

void ZpCentralDirEntry::SetUncompressedSize(uint64_t size) {
  uncompressed_size_ = size;
  header_.uncompressed_size = ZpClamp32(size);
}

void ZpCentralDirEntry::SetCompressedSize(uint64_t size) {
  compressed_size_ = size;
  header_.compressed_size = ZpClamp32(size);
}

void ZpCentralDirEntry::SetLocalHeaderOffset(uint64_t offset) {
  local_header_offset_ = offset;
  data_limit_ = UINT64_MAX;
  header_.local_header_offset = ZpClamp32(offset);
}

bool ZpCentralDirEntry::NeedsZip64() const {
  return uncompressed_size_ >= kZpMax32 || compressed_size_ >= kZpMax32 ||
         local_header_offset_ >= kZpMax32;
}

uint64_t ZpCentralDirEntry::StoredSize() const {
  return kZpCentralDirHeaderSize + name_.size() + GetExtra().size() + GetComment().size();
}

}  // namespace pkg::zip
