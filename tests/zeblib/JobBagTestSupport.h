// Helpers shared by the tests of packages and job bags: URIs of test folders,
// entry paths, file times and a collecting enumerator.
#ifndef TESTS_ZEBLIB_JOBBAGTESTSUPPORT_H_
#define TESTS_ZEBLIB_JOBBAGTESTSUPPORT_H_

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqPath.h"
#include "zeblib/PackageReader.h"
#include "zeblib/URI.h"

namespace testsupport {

// Makes every write past `bytes` into any file fail, as a full disk would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  struct rlimit saved_ {};
  void (*old_handler_)(int) = nullptr;
};

inline zeblib::URI FileURI(const std::filesystem::path& path) {
  zeblib::URI uri;
  zeblib::URI::FromFile(vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString(path.string())), uri);
  return uri;
}

inline vendra::tqs::TqPath EntryPath(const std::string& text) {
  return vendra::tqs::TqPath(vendra::tqs::UTF8ToTqString(text), vendra::tqs::kTqPathSlash);
}

inline std::string PathText(const vendra::tqs::TqPath& path) {
  return vendra::tqs::ToUTF8(path.GetPath(vendra::tqs::kTqPathSlash));
}

// FILETIME of a Unix time in seconds.
inline uint64_t FileTimeOf(int64_t unixSeconds) {
  return static_cast<uint64_t>(unixSeconds + vendra::tqs::kFileTimeEpochOffsetSeconds) *
         vendra::tqs::kFileTimeUnitsPerSecond;
}

inline int64_t ModifiedSeconds(const std::filesystem::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  return st.st_mtim.tv_sec;
}

// Four-character code, first character in the high byte.
constexpr uint32_t FourCC(const char (&code)[5]) {
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
         (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// While it lives, this thread is bound by the files' permissions even when
// it runs as root (it gives up the capabilities that override them), so that
// a test can meet a folder it may not read. A no-op for other users.
class ScopedOwnerRightsOnly {
 public:
  ScopedOwnerRightsOnly() {
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct now[2] = {saved_[0], saved_[1]};
    now[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    dropped_ = syscall(SYS_capset, &header_, now) == 0;
  }
  ~ScopedOwnerRightsOnly() {
    if (dropped_) syscall(SYS_capset, &header_, saved_);
  }
  ScopedOwnerRightsOnly(const ScopedOwnerRightsOnly&) = delete;
  ScopedOwnerRightsOnly& operator=(const ScopedOwnerRightsOnly&) = delete;

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool dropped_ = false;
};

class CollectingEnumerator : public zeblib::PackageReader::Enumerator {
 public:
  bool OnEntry(const vendra::tqs::TqPath& path) override {
    paths.insert(PathText(path));
    return true;
  }
  void OnLeftOut(const vendra::tqs::TqPath& path) override { left_out.insert(PathText(path)); }
  std::set<std::string> paths;
  std::set<std::string> left_out;
};

}  // namespace testsupport

#endif  // TESTS_ZEBLIB_JOBBAGTESTSUPPORT_H_
