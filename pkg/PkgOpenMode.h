// Open modes and capabilities of the library's file layer.
//
// Open modes are the library's own bit values, passed as plain numbers
// through every interface (they are not any standard library's values):
// read 1, read and write 3, create 2 or 18, read, write and create 19.
#ifndef PKG_PKGOPENMODE_H_
#define PKG_PKGOPENMODE_H_

#include <cstdint>

namespace pkg {

inline constexpr uint32_t kPkgModeIn = 1;
inline constexpr uint32_t kPkgModeOut = 2;
inline constexpr uint32_t kPkgModeAtEnd = 4;
inline constexpr uint32_t kPkgModeAppend = 8;
inline constexpr uint32_t kPkgModeTruncate = 16;
inline constexpr uint32_t kPkgModeBinary = 32;

inline constexpr uint32_t kPkgOpenRead = kPkgModeIn;                                    // 1
inline constexpr uint32_t kPkgOpenWrite = kPkgModeOut;                                  // 2
inline constexpr uint32_t kPkgOpenReadWrite = kPkgModeIn | kPkgModeOut;                 // 3
inline constexpr uint32_t kPkgOpenCreate = kPkgModeOut | kPkgModeTruncate;              // 18
inline constexpr uint32_t kPkgOpenReadWriteCreate = kPkgOpenReadWrite | kPkgModeTruncate;  // 19
inline constexpr uint32_t kPkgOpenReadBinary = kPkgModeIn | kPkgModeBinary;             // 33

// File capabilities. The library consults only kPkgCapSeek.
inline constexpr uint32_t kPkgCapSeek = 4;
inline constexpr uint32_t kPkgCapAll = 31;

// Seek origins.
inline constexpr int kPkgSeekBegin = 0;
inline constexpr int kPkgSeekCurrent = 1;
inline constexpr int kPkgSeekEnd = 2;

}  // namespace pkg

#endif  // PKG_PKGOPENMODE_H_
