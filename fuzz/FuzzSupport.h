// What the fuzz targets share: a check that stops the run when an invariant
// fails, the CRC-32 of bytes read, and a scratch folder per process below
// TMPDIR, removed with all it holds when the process ends.
#ifndef FUZZ_FUZZSUPPORT_H_
#define FUZZ_FUZZSUPPORT_H_

#include <stdlib.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzsupport {

// A failed invariant is a crash the fuzzer reports with the input, and the
// line that saw it.
inline void Check(bool condition, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken at %s:%d\n", file, line);
  __builtin_trap();
}

inline uint32_t Crc32(const std::string& bytes) {
  return static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Made on first use. Never destroyed, so that its removal at exit can still
// name it.
inline const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path* folder = [] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) abort();
    auto* made = new std::filesystem::path(pattern);
    atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchFolder(), ignored);
    });
    return made;
  }();
  return *folder;
}

}  // namespace fuzzsupport

#endif  // FUZZ_FUZZSUPPORT_H_
