#include "pkg/zip/ZpFileIO.h"

#include <limits>

#include "pkg/PackageException.h"

namespace pkg::zip {
namespace {

constexpr size_t kMaxChunk = 1u << 30;

}  // namespace

size_t ZpReadFully(IPkgFSFile& file, void* buffer, size_t n) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < n) {
    size_t want = n - done < kMaxChunk ? n - done : kMaxChunk;
    uint32_t got = file.Read(out + done, static_cast<int32_t>(want));
    if (got == 0) break;
    done += got;
  }
  return done;
}

void ZpReadExact(IPkgFSFile& file, void* buffer, size_t n, int32_t code) {
  if (ZpReadFully(file, buffer, n) != n) ThrowPackageError(code);
}

void ZpWriteAll(IPkgFSFile& file, const void* buffer, size_t n) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  while (n > 0) {
    size_t chunk = n < kMaxChunk ? n : kMaxChunk;
    file.Write(in, static_cast<int32_t>(chunk));
    in += chunk;
    n -= chunk;
  }
}

uint64_t ZpFileSize(IPkgFSFile& file) {
  file.Seek(0, kPkgSeekEnd);
  return static_cast<uint64_t>(file.Tell());
}

void ZpSeekTo(IPkgFSFile& file, uint64_t offset, int32_t code) {
  if (offset > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) ThrowPackageError(code);
  file.Seek(static_cast<int64_t>(offset), kPkgSeekBegin);
}

}  // namespace pkg::zip
