/*
 * Carries the bytes of one entry between a standard C++ stream and either the package file or the
 * entry's temporary file. Control passes through three layers: the stream opens and closes, its
 * buffer turns iostream calls into entry positions, and the data object beneath does the file
 * calls, the zlib work and the size and CRC-32 checks. Reads go from underflow or xsgetn down to a
 * stored or an inflating read, writes from xsputn through PutData to Write. Closing is part of
 * writing: it flushes deflate and settles the entry's sizes, so a writer's entry is complete only
 * after Close has succeeded.
 */
#include "pkg/zip/ZipPkgStream.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

#include "pkg/BaseAppContext.h"
#include "pkg/IPkgFileSystem.h"
#include "pkg/PackageException.h"
#include "pkg/zip/ZipPackage.h"
#include "pkg/zip/ZipPkgFile.h"
#include "pkg/zip/ZpCentralDirEntry.h"
#include "pkg/zip/ZpFileIO.h"
#include "pkg/zip/ZpLocalFileEntry.h"

namespace pkg::zip {

namespace {

// Negative window bits select raw deflate in zlib, without its own header and checksum, which is
// what a ZIP entry holds. Inflate and deflate must agree on this.
constexpr int kWindowBits = -15;
constexpr int kMemLevel = 9;
// File calls count in int32_t and zlib in uInt; 1 << 30 fits both, so larger requests are cut down
// to it or worked off in pieces.
constexpr int32_t kMaxChunk = 1 << 30;

// zlib reads the allocator fields, and for inflate also next_in and avail_in, during
// initialisation, so the structure has to be zeroed and filled before any Init call.
std::unique_ptr<z_stream> NewZStream() {
  auto z = std::make_unique<z_stream>();
  std::memset(z.get(), 0, sizeof(z_stream));
  z->zalloc = &BaseAppContext::ZlibAlloc;
  z->zfree = &BaseAppContext::ZlibFree;
  return z;
}

// Streams share their file, so every read and write positions it first. A
// read-only file already there is left alone, which spares stdio its
// buffer; a file that is also written always seeks, as stdio requires
// between reading and writing.
void SeekIfPossible(IPkgFSFile& file, uint64_t position) {
  // A file that cannot seek is used strictly in order from where it stands; the position then
  // serves as a count.
  if (!file.CanSeek()) return;
  if ((file.GetOpenMode() & kPkgModeOut) == 0 && static_cast<uint64_t>(file.Tell()) == position) {
    return;
  }
  ZpSeekTo(file, position, kErrReadingFile);
}

}  // namespace

// Stream data.

ZipPkgStreamData::~ZipPkgStreamData() {
  // Reached with live states when Finish did not run, for instance when opening threw halfway. A
  // deflate state may be in mid-stream here, so it is ended and not handed back for reuse.
  if (inflate_ != nullptr) inflateEnd(inflate_.get());
  if (deflate_ != nullptr) deflateEnd(deflate_.get());
}

// The first call fixes the size and later calls get the same block whatever they ask for. Users
// must therefore go by block_size_: an entry with 300 compressed bytes gets a 300-byte block, one
// with 200,000 gets 65,536.
unsigned char* ZipPkgStreamData::Block(size_t wanted) {
  if (block_ == nullptr) {
    block_size_ = std::clamp<size_t>(wanted, 1, kBlockSize);
    block_ = std::make_unique_for_overwrite<unsigned char[]>(block_size_);
  }
  return block_.get();
}

void ZipPkgStreamData::StartInflate() {
  auto z = NewZStream();
  // The member is set only after initialisation succeeded, so neither the destructor nor Finish
  // ends a state that zlib never set up.
  if (inflateInit2(z.get(), kWindowBits) != Z_OK) ThrowPackageError(kErrDecompressing);
  inflate_ = std::move(z);
  inflate_status_ = Z_OK;
}

void ZipPkgStreamData::StartDeflate() {
  // Without a shared pool the stream makes its own, so that Finish has somewhere to give the state
  // back to.
  if (deflate_states == nullptr) deflate_states = std::make_shared<ZpDeflateStates>();
  auto z = deflate_states->Take(Z_DEFAULT_COMPRESSION, kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY);
  if (z == nullptr) ThrowPackageError(kErrCompressing);
  deflate_ = std::move(z);
  deflate_status_ = Z_OK;
  deflate_took_input_ = false;
}

void ZipPkgStreamData::EndInflate() {
  if (inflate_ == nullptr) return;
  inflateEnd(inflate_.get());
  inflate_.reset();
}

void ZipPkgStreamData::ExpectData(uint64_t size, uint32_t crc) {
  verify_ = true;
  expected_size_ = size;
  expected_crc_ = crc;
  // Must come after verify_ is set, since Repositioned does nothing without it.
  Repositioned(0);
}

void ZipPkgStreamData::Repositioned(uint64_t logical) {
  if (!verify_) return;
  // Going back to the start clears both running values, so a second full pass is checked like the
  // first.
  if (logical == 0) {
    check_ = true;
    delivered_ = 0;
    running_crc_ = 0;
  } else if (logical != delivered_) {
    check_ = false;
  }
}

size_t ZipPkgStreamData::Read(char* buffer, size_t n) {
  if (n == 0) return 0;
  return (plain || method == 0 || inflate_ == nullptr) ? ReadStored(buffer, n)
                                                        : ReadInflated(buffer, n);
}

// Counts what a checked read delivers; at the recorded end the CRC-32 and
// the size must match the record.
void ZipPkgStreamData::Delivered(const char* bytes, size_t n) {
  if (!check_) return;
  // crc32 continues from the value passed in, so the pieces must arrive in entry order. The cast
  // holds because stored reads are capped at kMaxChunk and inflated ones at the largest uInt.
  running_crc_ = static_cast<uint32_t>(
      crc32(running_crc_, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(n)));
  delivered_ += n;
}

// A checked read that reaches the end: the bytes counted from position 0
// must be the record's, an empty entry's included.
void ZipPkgStreamData::CheckAtEnd() {
  if (!check_) return;
  // Cleared before comparing, so that further reads at the end do not compare the same pass again.
  check_ = false;
  if (delivered_ != expected_size_ || running_crc_ != expected_crc_) {
    ThrowPackageError(kErrDecompressing);
  }
}

size_t ZipPkgStreamData::ReadStored(char* buffer, size_t n) {
  // Positions past the end (after a seek) read nothing, never the bytes of
  // the records that follow.
  if (position >= end) {
    CheckAtEnd();
    return 0;
  }
  const uint64_t left = end - position;
  // The remaining length wins over the request: with 10 bytes left, a request for 4096 reads 10.
  // The result may be shorter still, so callers that need more have to loop, as xsgetn does.
  const size_t k = static_cast<size_t>(std::min<uint64_t>({left, n, kMaxChunk}));
  SeekIfPossible(*file, position);
  const size_t got = file->Read(buffer, static_cast<int32_t>(k));
  // A file cut short under an open package must not read as an entry's end.
  if (got == 0) ThrowPackageError(kErrReadingFile);
  position += got;
  Delivered(buffer, got);
  if (position >= end) CheckAtEnd();
  return got;
}

size_t ZipPkgStreamData::Fill() {
  z_stream& z = *inflate_;
  // Input that zlib has not consumed yet lies in the block, and loading over it would lose it; the
  // file is read only once that is used up. With full reads, 150,000 compressed bytes arrive as
  // 65,536, 65,536 and 18,928.
  if (z.avail_in != 0 || position >= end) return z.avail_in;
  SeekIfPossible(*file, position);
  unsigned char* input = Block(static_cast<size_t>(std::min<uint64_t>(end - position, kBlockSize)));
  const size_t want = static_cast<size_t>(std::min<uint64_t>(end - position, block_size_));
  const size_t got = file->Read(input, static_cast<int32_t>(want));
  if (got == 0) ThrowPackageError(kErrReadingFile);
  position += got;
  z.next_in = input;
  z.avail_in = static_cast<uInt>(got);
  return got;
}

// Loops until the request is filled or the deflate stream ends, so a short result means the end.
// Each turn tops up the input, bounds the output, inflates once and then sorts out the status.
size_t ZipPkgStreamData::ReadInflated(char* buffer, size_t n) {
  z_stream& z = *inflate_;
  size_t produced = 0;
  while (produced < n) {
    if (inflate_status_ == Z_STREAM_END) break;
    // An error status stays in the member, so a stream that failed once throws again on later
    // reads instead of going on with damaged data.
    if (inflate_status_ != Z_OK) ThrowPackageError(kErrDecompressing);
    Fill();
    // Never more than the record declares: past it only the end of the
    // deflate stream may come.
    size_t room = n - produced;
    char probe;
    char* out = buffer + produced;
    if (check_) {
      // With 10 bytes declared and 4 delivered, a request for 100 gets room for 6. Once all 10 are
      // out, allowed is 0 and inflate gets a single spare byte outside the caller's buffer: it may
      // still find the end of the stream, but a byte landing there means the entry is longer than
      // declared.
      const uint64_t allowed = expected_size_ - std::min(expected_size_, delivered_);
      if (allowed == 0) {
        out = &probe;
        room = 1;
      } else {
        room = static_cast<size_t>(std::min<uint64_t>(room, allowed));
      }
    }
    room = std::min<size_t>(room, std::numeric_limits<uInt>::max());
    z.next_out = reinterpret_cast<Bytef*>(out);
    z.avail_out = static_cast<uInt>(room);
    inflate_status_ = inflate(&z, Z_NO_FLUSH);
    const size_t got = room - z.avail_out;
    if (out == &probe) {
      if (got != 0) ThrowPackageError(kErrDecompressing);
    } else {
      Delivered(out, got);
      produced += got;
    }
    if (inflate_status_ == Z_BUF_ERROR && got == 0 && z.avail_in == 0 && position >= end) {
      ThrowPackageError(kErrDecompressing);  // the compressed data ran out
    }
    // Z_BUF_ERROR is not fatal in zlib: no progress was possible with the input and room at hand.
    // Resetting it lets the next turn refill and continue.
    if (inflate_status_ == Z_BUF_ERROR) inflate_status_ = Z_OK;
  }
  // This also catches a deflate stream that ends early, because the delivered count is then below
  // the recorded size.
  if (inflate_status_ == Z_STREAM_END) CheckAtEnd();
  return produced;
}

void ZipPkgStreamData::WriteOut(const unsigned char* bytes, size_t n) {
  if (n == 0) return;
  SeekIfPossible(*file, position);
  ZpWriteAll(*file, bytes, n);
  position += n;
  end = position;
}

size_t ZipPkgStreamData::Write(const char* buffer, size_t n) {
  if (plain || method == 0 || deflate_ == nullptr) {
    SeekIfPossible(*file, position);
    ZpWriteAll(*file, buffer, n);
    position += n;
    // A writer on the temporary file may have moved back, so the end only grows: with 100 bytes
    // there, writing 30 at position 20 leaves position at 50 and end at 100. Deflated output is
    // purely appended, which is why WriteOut can set the end outright.
    end = std::max(end, position);
    return n;
  }
  z_stream& z = *deflate_;
  unsigned char* out = Block(kBlockSize);
  size_t left = n;
  const char* next = buffer;
  while (left > 0 && deflate_status_ == Z_OK) {
    const size_t chunk = std::min<size_t>(left, kMaxChunk);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(next));
    z.avail_in = static_cast<uInt>(chunk);
    // Tells Finish that a deflate stream has begun and has to be terminated.
    deflate_took_input_ = true;
    do {
      z.next_out = out;
      z.avail_out = static_cast<uInt>(block_size_);
      deflate_status_ = deflate(&z, Z_NO_FLUSH);
      // A full output block may mean that more is pending, so deflate is called again. If the
      // output happened to fill the block exactly, that extra call has nothing to do and reports
      // Z_BUF_ERROR, which is no failure.
      if (deflate_status_ == Z_BUF_ERROR) deflate_status_ = Z_OK;
      WriteOut(out, block_size_ - z.avail_out);
    } while (deflate_status_ == Z_OK && (z.avail_out == 0 || z.avail_in != 0));
    const size_t taken = chunk - z.avail_in;
    next += taken;
    left -= taken;
    if (taken < chunk) break;
  }
  // The input belongs to the caller and may be gone by the next call, so no count of it is left in
  // the state.
  z.avail_in = 0;
  return n - left;
}

int ZipPkgStreamData::Finish() {
  int status = Z_OK;
  if (inflate_ != nullptr) {
    status = inflateEnd(inflate_.get());
    inflate_.reset();
  }
  if (deflate_ != nullptr) {
    z_stream& z = *deflate_;
    // Finishing a stream that took no input would still emit a few bytes of empty deflate data.
    // Skipping it leaves an entry without data at 0 compressed bytes.
    if (deflate_status_ == Z_OK && deflate_took_input_) {
      unsigned char* out = Block(kBlockSize);
      z.next_in = nullptr;
      z.avail_in = 0;
      do {
        z.next_out = out;
        z.avail_out = static_cast<uInt>(block_size_);
        deflate_status_ = deflate(&z, Z_FINISH);
        WriteOut(out, block_size_ - z.avail_out);
      } while (deflate_status_ == Z_OK);
    }
    int ended = Z_OK;
    if (deflate_status_ == Z_STREAM_END || !deflate_took_input_) {
      deflate_states->Give(std::move(deflate_));  // a clean end: the next entry resets it
    } else {
      // For a stream broken off in the middle deflateEnd returns Z_DATA_ERROR, which becomes the
      // result here and makes the buffer's Finish throw. z refers into deflate_, so the reset has
      // to come after.
      ended = deflateEnd(&z);
      deflate_.reset();
    }
    if (status == Z_OK) status = ended;
  }
  return status;
}

// Stream buffer.

ZipPkgStreamBuf::ZipPkgStreamBuf(ZipPkgFile* entry, uint32_t mode, bool raw, bool direct)
    : entry_(entry), mode_(mode), raw_(raw) {
  const bool writing = (mode & kPkgModeOut) != 0;
  if (writing && (mode & kPkgModeIn) != 0) ThrowPackageError(kErrNotImplemented);
  if (writing) {
    on_temp_ = !direct;
  } else {
    // A raw reader wants the bytes as the archive holds them, so it bypasses the temporary file.
    // GetFile(false) gives nothing for a mere copy, so such an entry is opened from the archive as
    // well.
    on_temp_ = !raw && entry->TempFile().GetFile(false) != nullptr;
  }
  if (on_temp_) {
    OpenOnTempFile();
  } else {
    OpenOnArchive();
  }
  // An empty get area behind the put-back space sends the first read to underflow.
  setg(buffer_ + kPutBack, buffer_ + kPutBack, buffer_ + kPutBack);
  open_ = true;
}

ZipPkgStreamBuf::~ZipPkgStreamBuf() = default;

void ZipPkgStreamBuf::OpenOnTempFile() {
  std::shared_ptr<IPkgFSFile> temp = entry_->TempFile().GetFile(false);
  if (temp == nullptr) ThrowPackageError(kErrOpeningTempFile);
  if (!temp->CanSeek()) ThrowPackageError(kErrUnsupportedOperation);
  temp->Seek(0, kPkgSeekEnd);
  const uint64_t size = static_cast<uint64_t>(temp->Tell());
  data_.file = std::move(temp);
  data_.method = 0;
  data_.data_start = 0;
  data_.end = size;
  // For a writer the length counts what this stream writes, starting at 0, while data_.end starts
  // at the file's present size.
  length_ = (mode_ & kPkgModeOut) != 0 ? 0 : size;
  data_.position = 0;
  data_.plain = true;
}

void ZipPkgStreamBuf::OpenOnArchive() {
  ZipPackage* package = entry_->Package();
  const bool writing = (mode_ & kPkgModeOut) != 0;
  // Raw access is treated as stored, so bytes that are already compressed pass through without
  // zlib in either direction.
  data_.method = raw_ ? 0 : entry_->GetCompressionMethod();
  if (writing) {
    data_.file = package->UpdateTarget();
    data_.deflate_states = package->DeflateStates();
    ZpCentralDirEntry& record = *entry_->PendingRecord();
    data_.data_start =
        record.GetLocalHeaderOffset() + entry_->PendingHeader()->HeaderSize();
    // The CRC-32 covers the uncompressed data, which a raw writer does not see, so it takes over
    // the entry's own value. Other writers start from 0 and PutData extends it.
    const uint32_t crc = raw_ ? entry_->OwnCrc() : 0;
    record.Header().crc32 = crc;
    length_ = 0;
    data_.end = data_.data_start;
  } else {
    data_.file = package->GetPackageFile();
    const ZpCentralDirEntry& record = *entry_->CurrentRecord();
    data_.data_start = entry_->DataStart();
    const uint64_t csize = record.GetCompressedSize();
    length_ = raw_ ? csize : entry_->GetSize();
    data_.end = data_.data_start + csize;
    // The sum is unsigned, so a compressed size too large for the offset wraps round and shows up
    // as an end before the start.
    if (data_.end < data_.data_start) ThrowPackageError(kErrCdhShortRead);
    if (!raw_) {
      // Only plain stored and deflated data can be read, whatever it looks
      // like.
      const uint16_t method = record.Header().method;
      if ((method != kZpMethodStored && method != kZpMethodDeflated) ||
          (record.Header().flags & kZpFlagsUndecodable) != 0) {
        ThrowPackageError(kErrDecompressing);
      }
      // Stored bytes are their own size: a record that says otherwise
      // describes other bytes than those it points at.
      if (data_.method == kPkgMethodStored && csize != record.GetUncompressedSize()) {
        ThrowPackageError(kErrDecompressing);
      }
      data_.ExpectData(record.GetUncompressedSize(), record.Header().crc32);
    }
  }
  data_.position = data_.data_start;
  data_.plain = data_.data_start == 0;
  if (!data_.plain && data_.method == kPkgMethodDeflated) {
    if (writing) {
      data_.StartDeflate();
    } else {
      data_.StartInflate();
    }
  }
}

void ZipPkgStreamBuf::CheckAttached() const {
  if (entry_->IsDetached()) ThrowPackageError(kErrIllegalState);
}

// logical_ is where the data layer stands, ahead of the caller by whatever is still buffered.
// After an underflow of 6 bytes with 1 consumed, it is 6 - 5 = 1.
int64_t ZipPkgStreamBuf::Current() const {
  return static_cast<int64_t>(logical_) - static_cast<int64_t>(egptr() - gptr());
}

ZipPkgStreamBuf::int_type ZipPkgStreamBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (!open_ || (mode_ & kPkgModeIn) == 0) return traits_type::eof();
  CheckAttached();
  // Up to 4 consumed bytes move in front of the new data so that unget works across a refill.
  // Source and target can overlap, hence memmove: after a 2-byte refill, bytes 2 to 5 of the
  // buffer move to 0 to 3.
  const size_t keep = std::min<size_t>(static_cast<size_t>(gptr() - eback()), kPutBack);
  std::memmove(buffer_ + kPutBack - keep, gptr() - keep, keep);
  const size_t got = data_.Read(buffer_ + kPutBack, kGetBuffer);
  logical_ += got;
  setg(buffer_ + kPutBack - keep, buffer_ + kPutBack, buffer_ + kPutBack + got);
  if (got == 0) return traits_type::eof();
  return traits_type::to_int_type(*gptr());
}

// Hands out what is buffered, then reads straight into the caller's memory, so large reads do not
// pass through the 6-byte buffer.
std::streamsize ZipPkgStreamBuf::xsgetn(char_type* s, std::streamsize n) {
  if (n < 1) return 0;
  std::streamsize done = std::min<std::streamsize>(n, egptr() - gptr());
  std::memcpy(s, gptr(), static_cast<size_t>(done));
  gbump(static_cast<int>(done));
  if (done == n || !open_ || (mode_ & kPkgModeIn) == 0) return done;
  CheckAttached();
  while (done < n) {
    const size_t got = data_.Read(s + done, static_cast<size_t>(n - done));
    if (got == 0) break;
    logical_ += got;
    done += static_cast<std::streamsize>(got);
  }
  // The bytes just delivered bypassed the buffer, so their tail is copied into the put-back space;
  // after a read of 2 bytes only those 2 can be put back.
  const size_t keep = std::min<size_t>(static_cast<size_t>(done), kPutBack);
  std::memcpy(buffer_ + kPutBack - keep, s + done - keep, keep);
  setg(buffer_ + kPutBack - keep, buffer_ + kPutBack, buffer_ + kPutBack);
  return done;
}

void ZipPkgStreamBuf::WriteLocalHeader() {
  ZipPackage* package = entry_->Package();
  const std::shared_ptr<IPkgFSFile>& target = package->UpdateTarget();
  ZpCentralDirEntry& record = *entry_->PendingRecord();
  if (target->CanSeek()) ZpSeekTo(*target, record.GetLocalHeaderOffset(), kErrWritingFile);
  entry_->PendingHeader()->Write(*target, package->GetPropertyMgr());
}

std::streamsize ZipPkgStreamBuf::xsputn(const char_type* s, std::streamsize n) {
  if (!open_ || (mode_ & kPkgModeOut) == 0 || n < 1) return 0;
  CheckAttached();
  if (on_temp_) return PutData(s, n);
  try {
    return PutData(s, n);
  } catch (...) {
    // Part of the data may already be in the shared update target, so the package has to learn of
    // it. A failed write to the temporary file leaves the target alone.
    entry_->Package()->MarkDirectEntryUnfinished();
    throw;
  }
}

std::streamsize ZipPkgStreamBuf::PutData(const char_type* s, std::streamsize n) {
  // The local header is held back until the first data arrives; for an entry that gets none,
  // Finish writes it.
  if (!on_temp_ && logical_ == 0) {
    WriteLocalHeader();
    // The header as written decides where the data begins.
    data_.data_start = data_.position = data_.end =
        entry_->PendingRecord()->GetLocalHeaderOffset() + entry_->PendingHeader()->HeaderSize();
  }
  if (!on_temp_ && !raw_) {
    ZpCentralDirHeader& h = entry_->PendingRecord()->Header();
    const char* p = s;
    for (std::streamsize left = n; left > 0;) {
      const uInt chunk = static_cast<uInt>(std::min<std::streamsize>(left, kMaxChunk));
      h.crc32 = static_cast<uint32_t>(crc32(h.crc32, reinterpret_cast<const Bytef*>(p), chunk));
      p += chunk;
      left -= chunk;
    }
  }
  const size_t consumed = data_.Write(s, static_cast<size_t>(n));
  logical_ += consumed;
  length_ = std::max(length_, logical_);
  // Write takes less than it was given only when deflate failed. The counters are brought up to
  // date before the throw.
  if (consumed < static_cast<size_t>(n)) ThrowPackageError(kErrDeflateWrite);
  return static_cast<std::streamsize>(consumed);
}

ZipPkgStreamBuf::int_type ZipPkgStreamBuf::overflow(int_type c) {
  // There is no put area, so nothing waits to be flushed; 0 differs from eof and reports success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return 0;
  const char_type ch = traits_type::to_char_type(c);
  return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

ZipPkgStreamBuf::pos_type ZipPkgStreamBuf::seekoff(off_type off, std::ios_base::seekdir way,
                                                   std::ios_base::openmode) {
  const int64_t cur = Current();
  int64_t base;
  bool move;
  if (way == std::ios_base::beg) {
    base = 0;
    move = off != cur;
  } else if (way == std::ios_base::cur) {
    base = cur;
    move = off != 0;
  } else if (way == std::ios_base::end) {
    if (length_ > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return pos_type(off_type(-1));
    }
    base = static_cast<int64_t>(length_);
    // A seek relative to the end counts as a move even if it lands on the current position, so it
    // goes through SwitchToTempFile and throws on a direct writer.
    move = true;
  } else {
    ThrowPackageError(kErrBadArgument);
  }
  // Asking for the position, as tellg and tellp do with offset 0 from the current one, ends here
  // and so works on a direct writer too.
  if (!move) return pos_type(cur);
  // Offsets come from callers and lengths from archives: a sum that does
  // not fit is no position.
  int64_t target;
  if (__builtin_add_overflow(base, static_cast<int64_t>(off), &target) || target < 0) {
    return pos_type(off_type(-1));
  }
  SwitchToTempFile();
  return SeekTo(target);
}

ZipPkgStreamBuf::pos_type ZipPkgStreamBuf::seekpos(pos_type pos, std::ios_base::openmode) {
  const int64_t target = static_cast<int64_t>(pos);
  if (target < 0) return pos_type(off_type(-1));
  return SeekTo(target);
}

ZipPkgStreamBuf::pos_type ZipPkgStreamBuf::SeekTo(int64_t target) {
  if (target == Current()) return pos_type(target);
  CheckAttached();
  // Has to precede the position arithmetic below, because switching files changes data_start.
  SwitchToTempFile();
  logical_ = static_cast<uint64_t>(target);
  data_.position = data_.data_start + logical_;
  data_.Repositioned(logical_);
  // The buffered and put-back bytes belong to the old position and are dropped.
  setg(buffer_ + kPutBack, buffer_ + kPutBack, buffer_ + kPutBack);
  return pos_type(target);
}

void ZipPkgStreamBuf::SwitchToTempFile() {
  if (on_temp_) return;
  CheckAttached();
  // Data going straight into the target cannot move: its CRC-32 runs in
  // write order and its header is written once.
  if ((mode_ & kPkgModeOut) != 0) ThrowPackageError(kErrUnsupportedOperation);
  if (data_.method == 0) return;  // stored bytes are addressed directly
  if (!entry_->TempFile().Exists()) entry_->CopyDataToTempFile();
  std::shared_ptr<IPkgFSFile> temp = entry_->TempFile().GetFile(false);
  if (temp == nullptr) ThrowPackageError(kErrOpeningTempFile);
  on_temp_ = true;
  if (!temp->CanSeek()) ThrowPackageError(kErrUnsupportedOperation);
  temp->Seek(0, kPkgSeekEnd);
  const uint64_t size = static_cast<uint64_t>(temp->Tell());
  // From here on the bytes come inflated from a file whose offsets are the entry positions, so
  // zlib, the running check and the archive's data start no longer apply.
  data_.EndInflate();
  data_.StopChecking();
  data_.file = std::move(temp);
  data_.position = logical_;
  data_.end = size;
  length_ = size;
  data_.plain = true;
  data_.data_start = 0;
}

void ZipPkgStreamBuf::Finish() {
  if (!open_) return;
  // Cleared before anything can throw, so that a second call stays without effect even after a
  // failure.
  open_ = false;
  if (entry_->IsDetached()) {
    data_.Finish();
    data_.file.reset();
    ThrowPackageError(kErrIllegalState);
  }
  const int status = data_.Finish();
  std::shared_ptr<IPkgFSFile> file = std::move(data_.file);
  data_.file.reset();
  if (status != Z_OK) ThrowPackageError(kErrClosingPackageFile);
  if ((mode_ & kPkgModeOut) == 0) return;
  if (!on_temp_) {
    // length_ has counted compressed bytes for a raw writer, but the record needs the uncompressed
    // size, which the entry supplies.
    if (raw_ && entry_->GetCompressionMethod() != 0 && length_ > 0) length_ = entry_->OwnSize();
    ZipPkgEntry& entry = *entry_;
    // The first size is the uncompressed one, the second is measured in the target: 1000 bytes
    // deflated into positions 5040 to 5340 give 1000 and 300.
    entry.PendingRecord()->SetSizes(length_, data_.end - data_.data_start, entry.PendingHeader());
    if (length_ == 0) WriteLocalHeader();
  } else {
    entry_->SetSize(data_.end - data_.data_start);
  }
}

// Stream.

ZipPkgStream::ZipPkgStream(ZipPkgFile* entry, uint32_t mode, bool raw, bool direct)
    : BasePkgStream(nullptr),
      entry_ref_(MakeEntryHandle<IPkgFile>(entry)),
      entry_(entry),
      buffer_(entry, mode, raw, direct) {
  // The base is built before buffer_ exists and so starts with a null buffer, which sets badbit;
  // attaching the real one clears the state.
  rdbuf(&buffer_);
}

// A destructor must not throw, so failures are swallowed here. Callers who need to know whether
// the data was written have to call Close themselves.
ZipPkgStream::~ZipPkgStream() {
  try {
    Close();
  } catch (...) {
  }
}

void ZipPkgStream::Close() {
  if (closed_) return;
  closed_ = true;
  std::exception_ptr failure;
  try {
    buffer_.Finish();
  } catch (...) {
    failure = std::current_exception();
  }
  // The entry has to be told even when finishing failed. If both steps throw, the later exception
  // is the one passed on.
  try {
    entry_->CloseStream(this);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && IsDirect() && !entry_->IsDetached()) {
    entry_->Package()->MarkDirectEntryUnfinished();
  }
  // Detached: later reads and writes fail through the stream's state.
  exceptions(std::ios::goodbit);
  // Setting a null buffer raises badbit. The exception mask is cleared beforehand, otherwise a
  // caller's mask could make this line throw and hide the stored failure.
  rdbuf(nullptr);
  if (failure) std::rethrow_exception(failure);
}

IPkgFile* ZipPkgStream::GetFile() const { return entry_; }

}  // namespace pkg::zip
