// A stream over one file entry's data, as a standard iostream.
//
// Reads inflate deflated data; writes go straight into the package's update
// target or into the entry's temporary file (see ZipPkgStream.h). Failures
// inside the stream buffer are PackageExceptions; the standard stream turns
// them into its failure state unless exceptions() asks for them.
// The holder owns the stream; Close finishes the data, and the destructor
// closes a stream that is still open, swallowing failures.
#ifndef PKG_IPKGSTREAM_H_
#define PKG_IPKGSTREAM_H_

#include <istream>

namespace pkg {

class IPkgFile;

class IPkgStream : public std::iostream {
 public:
  // Finishes the data (sizes, CRC-32, headers); a second call does nothing.
  virtual void Close() = 0;
  // The stream's entry (not a counted reference).
  virtual IPkgFile* GetFile() const = 0;

 protected:
  explicit IPkgStream(std::streambuf* buffer) : std::iostream(buffer) {}
};

}  // namespace pkg

#endif  // PKG_IPKGSTREAM_H_
