// ZpDeflateStates: the deflate state a package keeps between the entries it
// writes. Setting one up costs more than compressing a small entry (its
// tables are allocated and cleared), so an entry's stream takes the state
// left by the one before and resets it instead.
//
// Shared by the package and its write streams through a shared_ptr, so a
// stream that outlives its package still has a place to give its state
// back. Holds at most one spare; one thread uses it at a time, as it does
// the package.
#ifndef PKG_ZIP_ZPDEFLATESTATES_H_
#define PKG_ZIP_ZPDEFLATESTATES_H_

#include <zlib.h>

#include <memory>

namespace pkg::zip {

class ZpDeflateStates {
 public:
  ZpDeflateStates() = default;
  ~ZpDeflateStates();
  ZpDeflateStates(const ZpDeflateStates&) = delete;
  ZpDeflateStates& operator=(const ZpDeflateStates&) = delete;

  // A state ready for a new entry with the given settings, made or reset;
  // null when zlib cannot make one.
  std::unique_ptr<z_stream> Take(int level, int windowBits, int memLevel, int strategy);
  // A state whose stream ended (Z_STREAM_END) or never took input; it is
  // kept for the next Take with the same settings, or ended.
  void Give(std::unique_ptr<z_stream> state);

 private:
  std::unique_ptr<z_stream> spare_;
  int level_ = 0, window_bits_ = 0, mem_level_ = 0, strategy_ = 0;
};

}  // namespace pkg::zip

#endif  // PKG_ZIP_ZPDEFLATESTATES_H_
