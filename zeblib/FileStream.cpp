/*
 * Implements the operations both file streams share as direct calls on a C library FILE; Read
 * shows end of file and an error alike as a short count, which Failed tells apart.
 */
#include "zeblib/FileStream.h"

#include <limits>

namespace zeblib {

FileHandle::~FileHandle() {
  if (file_ && owned_) std::fclose(file_);
}

bool FileHandle::Seek(int32_t offset, uint32_t origin) {
  int whence = origin == kSeekCurrent ? SEEK_CUR : origin == kSeekEnd ? SEEK_END : SEEK_SET;
  return std::fseek(file_, offset, whence) == 0;
}

int32_t FileHandle::Tell() {
  long position = std::ftell(file_);
  // Where long has 64 bits, 2147483647 is returned as it is, while 2147483648 becomes -1, as does
  // ftell's own error.
  if (position < 0 || position > std::numeric_limits<int32_t>::max()) return -1;
  return static_cast<int32_t>(position);
}

uint32_t FileHandle::Read(void* buffer, uint32_t count) {
  return static_cast<uint32_t>(std::fread(buffer, 1, count, file_));
}

uint32_t FileHandle::Write(const void* buffer, uint32_t count) {
  return static_cast<uint32_t>(std::fwrite(buffer, 1, count, file_));
}

bool FileHandle::Failed() const { return std::ferror(file_) != 0; }

FileOutputStream::FileOutputStream(std::FILE* file, FileOwnership ownership) : handle_(file, ownership) {
  std::setvbuf(file, nullptr, _IONBF, 0);
}

}  // namespace zeblib
