/*
 * Entry data enters through ClientOutputStream, which counts and checksums the uncompressed bytes,
 * and goes on directly or through ZipOutputStream's block buffer. Compressed bytes leave that
 * buffer only when it is full or Close runs, so a successful Write does not prove that they have
 * arrived. Releasing the client stream completes the entry.
 */
#include "zeblib/ZipOutputStream.h"

#include <algorithm>
#include <exception>

#include "zeblib/RarerException.h"
#include "zeblib/ZipFileWriter.h"
#include "zeblib/ZipFormat.h"

namespace zeblib {

ZipOutputStream::ZipOutputStream(SmartPtr<OutputStream> destination)
    : destination_(std::move(destination)), buffer_(new uint8_t[zipformat::kIoBlockSize]) {
  // Negative window bits select raw deflate, without the zlib header and trailer that a ZIP entry
  // must not contain.
  if (deflateInit2(&zs_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw RarerException("Failed to init flate library");
  }
  initialised_ = true;
  zs_.next_out = buffer_.get();
  zs_.avail_out = zipformat::kIoBlockSize;
}

ZipOutputStream::~ZipOutputStream() { Close(); }

bool ZipOutputStream::Seek(int32_t, uint32_t) { return false; }

int32_t ZipOutputStream::Tell() { throw RarerException("Zip streams can't tell position"); }

bool ZipOutputStream::Drain() {
  uint32_t pending = zipformat::kIoBlockSize - zs_.avail_out;
  if (pending > 0 && (!destination_ || destination_->Write(buffer_.get(), pending) != pending)) {
    failed_ = true;
  }
  zs_.next_out = buffer_.get();
  zs_.avail_out = zipformat::kIoBlockSize;
  return !failed_;
}

uint32_t ZipOutputStream::Write(const void* buffer, uint32_t count) {
  if (count == 0 || failed_ || !initialised_) return 0;
  zs_.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
  zs_.avail_in = count;
  while (zs_.avail_in > 0) {
    if (zs_.avail_out == 0 && !Drain()) return 0;
    if (deflate(&zs_, Z_NO_FLUSH) != Z_OK) {
      // Set before the throw, so that a later Close returns false even if the caller swallows the
      // exception.
      failed_ = true;
      throw RarerException("Zip error");
    }
  }
  return count;
}

bool ZipOutputStream::Close() {
  if (!initialised_) return !failed_;
  bool ended = false;
  while (!failed_ && !ended) {
    // Z_FINISH is repeated until Z_STREAM_END, because the tail may exceed the buffer; each Drain
    // makes room for the next round.
    int rc = deflate(&zs_, Z_FINISH);
    if (rc == Z_STREAM_END) {
      ended = true;
    } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
      failed_ = true;
    }
    if (!Drain()) break;
  }
  deflateEnd(&zs_);
  // Makes a second Close, such as the destructor's, return the recorded outcome without touching
  // the ended deflater.
  initialised_ = false;
  destination_.Reset();
  return ended && !failed_;
}

SmartPtr<ZipOutputStream> CreateZipOutputStream(SmartPtr<OutputStream> destination) {
  return MakeSmart<ZipOutputStream>(std::move(destination));
}

ClientOutputStream::ClientOutputStream(SmartPtr<ZipFileWriterImpl> writer, SmartPtr<OutputStream> inner,
                                       SmartPtr<ZipOutputStream> deflater)
    : writer_(std::move(writer)), inner_(std::move(inner)), deflater_(std::move(deflater)) {}

ClientOutputStream::~ClientOutputStream() {
  // The deflater's tail must reach the archive before the header is patched.
  bool data_ok = !failed_ && (!deflater_ || deflater_->Close());
  deflater_.Reset();
  inner_.Reset();
  try {
    // Thrown only to reach the handler below, since a destructor has no result to return.
    if (!data_ok) throw RarerException("I/O error: Write failure");
    writer_->FinalizeStream(byte_count_, crc_);
  } catch (const std::exception& e) {
    writer_->RecordFailure(e.what());
  }
}

bool ClientOutputStream::Seek(int32_t, uint32_t) { return false; }

int32_t ClientOutputStream::Tell() { return static_cast<int32_t>(byte_count_); }

uint32_t ClientOutputStream::Write(const void* buffer, uint32_t count) {
  if (failed_) return 0;
  // No entry may outgrow what the archive's 32-bit signed positions can hold.
  uint32_t room = static_cast<uint32_t>(zipformat::kMaxArchiveSize - byte_count_);
  // With 10 bytes of room, a 25-byte write passes on at most 10, returns that short count and
  // fails the entry.
  uint32_t written = inner_->Write(buffer, std::min(count, room));
  crc_ = static_cast<uint32_t>(crc32(crc_, static_cast<const Bytef*>(buffer), written));
  byte_count_ += written;
  if (written < count) failed_ = true;
  return written;
}

}  // namespace zeblib
