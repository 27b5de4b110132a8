/*
 * Writes a byte run to an entry stream in one call, treating a short write as failure, then closes
 * it.
 */
#include "pkg/BasePkgStream.h"

#include "pkg/PackageException.h"

namespace pkg {

void WriteAndClose(IPkgStream& stream, std::string_view bytes) {
  try {
    const auto size = static_cast<std::streamsize>(bytes.size());
    if (stream.rdbuf()->sputn(bytes.data(), size) != size) ThrowPackageError(kErrWritingFile);
  } catch (...) {
    try {
      // A second failure is dropped so the first one reaches the caller.
      stream.Close();
    } catch (...) {
    }
    throw;
  }
  stream.Close();
}

}  // namespace pkg
