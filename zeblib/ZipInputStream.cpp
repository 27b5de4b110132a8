#include "zeblib/ZipInputStream.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "zeblib/ZipFileReader.h"

namespace zeblib {

ClientInputStream::ClientInputStream(SmartPtr<ZipFileReaderImpl> reader, SmartPtr<InputStream> inner, uint32_t start,
                                     uint32_t length, std::optional<uint32_t> expected_crc, bool inner_ends_here)
    : reader_(std::move(reader)),
      inner_(std::move(inner)),
      start_(start),
      length_(length),
      expected_crc_(expected_crc),
      inner_ends_here_(inner_ends_here) {}

ClientInputStream::~ClientInputStream() {
  if (reader_) {
    try {
      reader_->ReadCompleted();
    } catch (const std::exception&) {
      // A miscount must not end the process from a destructor.
    }
  }
  inner_.Reset();
}

bool ClientInputStream::Seek(int32_t offset, uint32_t origin) {
  int64_t target;
  switch (origin) {
    case kSeekCurrent:
      target = static_cast<int64_t>(position_) + offset;
      break;
    case kSeekEnd:
      target = static_cast<int64_t>(length_) - offset;
      break;
    default:
      target = offset;
      break;
  }
  position_ = static_cast<uint32_t>(std::clamp<int64_t>(target, 0, length_));
  int64_t inner_position = static_cast<int64_t>(start_) + position_;
  if (inner_position > std::numeric_limits<int32_t>::max()) return false;
  return inner_->Seek(static_cast<int32_t>(inner_position), kSeekBegin);
}

int32_t ClientInputStream::Tell() { return static_cast<int32_t>(position_); }

// A read at the end vouches for what came before it only when the bytes
// behind the window end there too and, read in one run from the start, have
// the record's CRC-32. A window of 0 bytes meets this check first.
void ClientInputStream::CheckEnd() {
  if (expected_crc_ && checked_ == length_ && crc_ != *expected_crc_) failed_ = true;
  if (inner_ends_here_) {
    uint8_t probe;
    if (inner_->Read(&probe, 1) != 0 || inner_->ReadFailed()) failed_ = true;
  }
}

uint32_t ClientInputStream::Read(void* buffer, uint32_t count) {
  if (failed_ || count == 0) return 0;
  if (position_ >= length_) {
    CheckEnd();
    return 0;
  }
  uint32_t want = std::min(count, length_ - position_);
  // Entry streams share the archive stream, so every read repositions it,
  // unless it stands where this one left it: a seek would drop its buffer. An
  // inflating inner stream refuses the seek and reads on from where it is.
  int64_t inner_position = static_cast<int64_t>(start_) + position_;
  if (inner_position <= std::numeric_limits<int32_t>::max() && inner_->Tell() != inner_position) {
    inner_->Seek(static_cast<int32_t>(inner_position), kSeekBegin);
  }
  uint32_t got = inner_->Read(buffer, want);
  if (got < want) failed_ = true;  // the data ends before the entry does
  if (expected_crc_) {
    if (position_ == 0) {
      crc_ = 0;
      checked_ = 0;
    }
    if (position_ == checked_) {
      crc_ = static_cast<uint32_t>(crc32(crc_, static_cast<const Bytef*>(buffer), got));
      checked_ += got;
      if (checked_ == length_ && crc_ != *expected_crc_) failed_ = true;
    }
  }
  if (failed_) return 0;
  position_ += got;
  return got;
}

bool ClientInputStream::ReadFailed() const { return failed_; }

ZipInputStream::ZipInputStream(SmartPtr<InputStream> source, uint32_t expected_size, uint32_t expected_crc)
    : source_(std::move(source)),
      buffer_(new uint8_t[zipformat::kIoBlockSize]),
      expected_size_(expected_size),
      expected_crc_(expected_crc) {}

ZipInputStream::~ZipInputStream() {
  if (started_) inflateEnd(&zs_);
}

bool ZipInputStream::Seek(int32_t offset, uint32_t origin) {
  if (offset != 0 || origin != kSeekBegin) return false;
  return Rewind();
}

int32_t ZipInputStream::Tell() { return started_ ? static_cast<int32_t>(zs_.total_out) : 0; }

bool ZipInputStream::Rewind() {
  if (started_) inflateEnd(&zs_);
  zs_ = z_stream{};
  started_ = ended_ = failed_ = verified_ = false;
  crc_ = 0;
  return true;
}

bool ZipInputStream::Start() {
  zs_ = z_stream{};
  if (inflateInit2(&zs_, -MAX_WBITS) != Z_OK) return false;
  started_ = true;
  return true;
}

bool ZipInputStream::Refill() {
  uint32_t got = source_->Read(buffer_.get(), zipformat::kIoBlockSize);
  zs_.next_in = buffer_.get();
  zs_.avail_in = got;
  return got > 0;
}

// Input is fetched only when inflate asks for it: an output block that
// filled up may leave the end of the stream in bits inflate already holds,
// after the last input byte was taken.
void ZipInputStream::Inflate() {
  while (zs_.avail_out > 0) {
    int rc = inflate(&zs_, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      ended_ = true;
      return;
    }
    if (rc == Z_BUF_ERROR && zs_.avail_in == 0) {
      if (!Refill()) {
        failed_ = true;  // the compressed data ran out before the stream ended
        return;
      }
      continue;
    }
    if (rc != Z_OK) {
      failed_ = true;
      return;
    }
  }
}

void ZipInputStream::Verify() {
  if (!ended_) {
    // The declared size is reached; anything more the stream holds is damage.
    uint8_t probe;
    zs_.next_out = &probe;
    zs_.avail_out = 1;
    Inflate();
    if (failed_ || !ended_ || zs_.avail_out == 0) {
      failed_ = true;
      return;
    }
  }
  if (crc_ != expected_crc_) {
    failed_ = true;
    return;
  }
  verified_ = true;
}

uint32_t ZipInputStream::Read(void* buffer, uint32_t count) {
  if (failed_ || count == 0) return 0;
  if (!started_ && !Start()) return 0;
  uint64_t remaining = expected_size_ - zs_.total_out;
  uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(count, remaining));
  if (want > 0) {
    zs_.next_out = static_cast<Bytef*>(buffer);
    zs_.avail_out = want;
    if (!ended_) Inflate();
    uint32_t got = want - zs_.avail_out;
    crc_ = static_cast<uint32_t>(crc32(crc_, static_cast<const Bytef*>(buffer), got));
    if (got < want) failed_ = true;  // the stream ended before the declared size
    if (failed_) return 0;
    if (zs_.total_out < expected_size_) return got;
    Verify();
    return failed_ ? 0 : got;
  }
  if (!verified_) Verify();  // an empty entry
  return 0;
}

}  // namespace zeblib
