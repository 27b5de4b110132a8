// FileInputStream and FileOutputStream: streams over a C library FILE, which
// each owns and closes when destroyed, unless it was handed in borrowed (a
// file that its lender syncs and closes, as CoreFileUtils::ReplaceFile does).
//
// Both share one implementation (FileHandle). Seek takes origin 1 as the
// current position, 2 as the end and any other value as the beginning.
// Output is unbuffered, so a Write that cannot reach the disk (a full disk,
// say) comes back short at once instead of being lost when the file closes.
// Build them through the factories in StreamFactories.h.
#ifndef ZEBLIB_FILESTREAM_H_
#define ZEBLIB_FILESTREAM_H_

#include <cstdint>
#include <cstdio>

#include "zeblib/Stream.h"

namespace zeblib {

// Whether a file stream closes its FILE.
enum class FileOwnership { kOwned, kBorrowed };

// Holds one open FILE; the operations both file streams share.
class FileHandle {
 public:
  FileHandle(std::FILE* file, FileOwnership ownership) : file_(file), owned_(ownership == FileOwnership::kOwned) {}
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool Seek(int32_t offset, uint32_t origin);
  // -1 when the position is unknown or beyond what an int32 holds.
  int32_t Tell();
  uint32_t Read(void* buffer, uint32_t count);
  uint32_t Write(const void* buffer, uint32_t count);
  bool Failed() const;

 private:
  std::FILE* file_;
  bool owned_;
};

class FileInputStream : public InputStream {
 public:
  // Takes ownership of `file`, opened for reading.
  explicit FileInputStream(std::FILE* file) : handle_(file, FileOwnership::kOwned) {}

  bool Seek(int32_t offset, uint32_t origin) override { return handle_.Seek(offset, origin); }
  int32_t Tell() override { return handle_.Tell(); }
  uint32_t Read(void* buffer, uint32_t count) override { return handle_.Read(buffer, count); }
  bool ReadFailed() const override { return handle_.Failed(); }

 private:
  FileHandle handle_;
};

class FileOutputStream : public OutputStream {
 public:
  // Takes `file`, opened for writing and not yet written, and turns its
  // buffering off.
  explicit FileOutputStream(std::FILE* file, FileOwnership ownership = FileOwnership::kOwned);

  bool Seek(int32_t offset, uint32_t origin) override { return handle_.Seek(offset, origin); }
  int32_t Tell() override { return handle_.Tell(); }
  uint32_t Write(const void* buffer, uint32_t count) override { return handle_.Write(buffer, count); }

 private:
  FileHandle handle_;
};

}  // namespace zeblib

#endif  // ZEBLIB_FILESTREAM_H_
