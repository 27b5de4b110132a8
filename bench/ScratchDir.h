// A private scratch folder for a benchmark program.
//
// Made below $TMPDIR (else /tmp) when constructed, with TMPDIR pointed into
// it so that the libraries' own temporary files land there too; removed with
// everything in it when destroyed. A benchmark keeps one in a function-local
// static, so the folder goes when the program ends.
#ifndef BENCH_SCRATCHDIR_H_
#define BENCH_SCRATCHDIR_H_

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    setenv("TMPDIR", pattern.c_str(), 1);
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace bench

#endif  // BENCH_SCRATCHDIR_H_
