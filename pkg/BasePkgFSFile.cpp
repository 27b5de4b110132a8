/*
 * Reads, writes and positions one file through a stdio stream, raising an exception when a stdio
 * call fails. Read and Write go through Turn, which puts in a seek when the direction changes, and
 * then advance position_ by the bytes moved. Seek and Tell rely on that count; after a failure it
 * is -1, and Tell asks the stream again.
 */
#include "pkg/BasePkgFSFile.h"

#include <errno.h>
#include <unistd.h>

#include "pkg/PackageException.h"
#include "pkg/Utf8ToWide.h"

namespace pkg {

const char* BasePkgFSFile::StdioMode(uint32_t mode) {
  // The at-end and binary bits are masked off first, so a mode of 3 with either bit set still
  // gives "r+b".
  switch (mode & ~(kPkgModeAtEnd | kPkgModeBinary)) {
    case kPkgOpenRead:
      return "rb";
    case kPkgOpenWrite:
    case kPkgOpenCreate:
      return "wb";
    case kPkgOpenReadWrite:
      return "r+b";
    case kPkgOpenReadWriteCreate:
      return "w+b";
    default:
      return nullptr;
  }
}

BasePkgFSFile::BasePkgFSFile(IPkgFileSystem* file_system, std::shared_ptr<IPkgFSFileName> name,
                             uint32_t mode)
    : file_system_(file_system), name_(std::move(name)), mode_(mode) {
  if (name_ == nullptr) ThrowPackageError(kErrBadArgument);
  std::string path = NativePath(name_->GetName());
  const char* stdio_mode = StdioMode(mode);
  if (stdio_mode == nullptr) throw PackageIOException(kErrUnsupportedOperation);
  stream_ = fopen(path.c_str(), stdio_mode);
  if (stream_ == nullptr) ThrowRuntimeError(errno);
  open_ = true;
  // None of the accepted modes appends, so a newly opened stream stands at offset 0.
  position_ = 0;
}

// position_ stays -1 here because the stream may stand anywhere; the first Tell finds out.
BasePkgFSFile::BasePkgFSFile(IPkgFileSystem* file_system, std::shared_ptr<IPkgFSFileName> name,
                             uint32_t mode, FILE* stream)
    : file_system_(file_system), name_(std::move(name)), mode_(mode), stream_(stream), open_(true) {}

BasePkgFSFile::~BasePkgFSFile() {
  if (open_) fclose(stream_);
}

FILE* BasePkgFSFile::Stream() {
  if (!open_) ThrowRuntimeError(EBADF);
  return stream_;
}

void BasePkgFSFile::Close() {
  FILE* stream = Stream();
  // fclose releases the stream even when it fails, so the file counts as
  // closed either way; a second fclose would be undefined.
  open_ = false;
  stream_ = nullptr;
  if (fclose(stream) != 0) ThrowRuntimeError(errno);
}

void BasePkgFSFile::SeekStream(int64_t offset, int whence) {
  // Forgotten before the call, so a failed seek leaves no stale offset behind. Only SEEK_SET gives
  // the new position directly; after the other origins Tell has to ask.
  position_ = -1;
  last_use_ = LastUse::kNone;
  if (fseeko(Stream(), static_cast<off_t>(offset), whence) != 0) ThrowRuntimeError(errno);
  if (whence == SEEK_SET) position_ = offset;
}

// After 10 bytes written at offset 0, a Read finds kWrite, gets 10 from Tell and seeks there
// before reading. The new use is recorded last, since SeekStream resets last_use_ to kNone.
void BasePkgFSFile::Turn(LastUse next) {
  if (last_use_ != LastUse::kNone && last_use_ != next) SeekStream(Tell(), SEEK_SET);
  last_use_ = next;
}

uint32_t BasePkgFSFile::Read(void* buffer, int32_t count) {
  FILE* stream = Stream();
  if (count <= 0) return 0;
  Turn(LastUse::kRead);
  size_t n = fread(buffer, 1, static_cast<size_t>(count), stream);
  // Bytes that did arrive are returned even if an error cut the read short; only an empty read
  // raises it. At the end of the file the result is 0.
  if (n == 0 && ferror(stream)) {
    int err = errno;
    clearerr(stream);
    position_ = -1;
    ThrowRuntimeError(err);
  }
  if (position_ >= 0) position_ += static_cast<int64_t>(n);
  return static_cast<uint32_t>(n);
}

void BasePkgFSFile::Write(const void* buffer, int32_t count) {
  FILE* stream = Stream();
  if (count <= 0) return;
  Turn(LastUse::kWrite);
  size_t n = fwrite(buffer, 1, static_cast<size_t>(count), stream);
  if (ferror(stream)) {
    int err = errno;
    clearerr(stream);
    // Part of the data may have been taken, so the position is no longer known.
    position_ = -1;
    ThrowRuntimeError(err);
  }
  if (n != static_cast<size_t>(count)) {
    position_ = -1;
    throw PackageIOException(kErrWritingFile);
  }
  if (position_ >= 0) position_ += static_cast<int64_t>(n);
}

// Only a seek from the beginning can be skipped. The test for offset >= 0 keeps an offset of -1
// from matching the -1 that marks an unknown position.
void BasePkgFSFile::Seek(int64_t offset, int origin) {
  Stream();  // a closed file fails, also where no seek is needed
  int whence;
  switch (origin) {
    case kPkgSeekBegin:
      whence = SEEK_SET;
      break;
    case kPkgSeekCurrent:
      whence = SEEK_CUR;
      break;
    case kPkgSeekEnd:
      whence = SEEK_END;
      break;
    default:
      ThrowRuntimeError(EINVAL);
  }
  // Already there: the stream keeps its buffer. A turn between reading and
  // writing still gets its seek (Turn).
  if (whence == SEEK_SET && offset == position_ && offset >= 0) return;
  SeekStream(offset, whence);
}

int64_t BasePkgFSFile::Tell() {
  FILE* stream = Stream();
  if (position_ >= 0) return position_;
  off_t pos = ftello(stream);
  if (pos < 0) ThrowRuntimeError(errno);
  position_ = static_cast<int64_t>(pos);
  return position_;
}

void BasePkgFSFile::Flush() {
  if (fflush(Stream()) != 0) ThrowRuntimeError(errno);
}

void BasePkgFSFile::Truncate(int64_t length) {
  FILE* stream = Stream();
  // Buffered writes must reach the descriptor first, or they would land
  // past the new end (or be lost) when stdio writes them later.
  if (fflush(stream) != 0) ThrowRuntimeError(errno);
  // Changing the length does not move the stream, so position_ stays valid and may now lie past
  // the end.
  if (ftruncate(fileno(stream), static_cast<off_t>(length)) != 0) ThrowRuntimeError(errno);
}

}  // namespace pkg
