// Raw deflate (no zlib header or trailer), as archives carry entry data: for
// tests that lay out archives byte by byte. Throws std::runtime_error when
// zlib refuses.
#ifndef TESTS_SUPPORT_RAWDEFLATE_H_
#define TESTS_SUPPORT_RAWDEFLATE_H_

#include <zlib.h>

#include <stdexcept>
#include <string>

namespace testsupport {

inline std::string RawDeflate(const std::string& data, int level = Z_DEFAULT_COMPRESSION) {
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::string out(deflateBound(&zs, data.size()), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

}  // namespace testsupport

#endif  // TESTS_SUPPORT_RAWDEFLATE_H_
