// Whole-buffer reads and writes over the file layer, for the record code.
#ifndef PKG_ZIP_ZPFILEIO_H_
#define PKG_ZIP_ZPFILEIO_H_

#include <cstddef>
#include <cstdint>

#include "pkg/IPkgFileSystem.h"

namespace pkg::zip {

// Reads until n bytes came or the file has no more; returns the count.
size_t ZpReadFully(IPkgFSFile& file, void* buffer, size_t n);
// Reads exactly n bytes, or throws the code (as the library throws it).
void ZpReadExact(IPkgFSFile& file, void* buffer, size_t n, int32_t code);
// Writes all n bytes.
void ZpWriteAll(IPkgFSFile& file, const void* buffer, size_t n);
// The file's length; leaves the position at the end.
uint64_t ZpFileSize(IPkgFSFile& file);
// Seeks to an absolute offset that came from an archive, or throws the code
// when it lies beyond what a seek can reach.
void ZpSeekTo(IPkgFSFile& file, uint64_t offset, int32_t code);

}  // namespace pkg::zip

#endif  // PKG_ZIP_ZPFILEIO_H_
