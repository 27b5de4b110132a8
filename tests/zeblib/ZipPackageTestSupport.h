// Helpers for the tests of the ZIP form of packages: a fixture that runs in
// UTC (archives keep local time), entry reads and writes through the package
// interfaces, and an enumerator that keeps the order of what it is told.
#ifndef TESTS_ZEBLIB_ZIPPACKAGETESTSUPPORT_H_
#define TESTS_ZEBLIB_ZIPPACKAGETESTSUPPORT_H_

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/zeblib/JobBagTestSupport.h"
#include "tests/zeblib/ZipTestSupport.h"
#include "zeblib/PackageReader.h"
#include "zeblib/PackageUpdater.h"

namespace ziptest {

class ZipPackageTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (const char* tz = std::getenv("TZ")) saved_tz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (saved_tz_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", saved_tz_.c_str(), 1);
    }
    tzset();
    TempDirTest::TearDown();
  }

 private:
  std::string saved_tz_;
};

// Every entry path an enumeration reports, in order; answers false after `stop_after`.
class ListingEnumerator : public zeblib::PackageReader::Enumerator {
 public:
  explicit ListingEnumerator(size_t stop_after = SIZE_MAX) : stop_after_(stop_after) {}
  bool OnEntry(const vendra::tqs::TqPath& path) override {
    paths.push_back(testsupport::PathText(path));
    return paths.size() < stop_after_;
  }
  std::vector<std::string> paths;

 private:
  size_t stop_after_;
};

inline std::string ReadEntry(zeblib::PackageReader& reader, const std::string& path) {
  zeblib::SmartPtr<zeblib::InputStream> in = reader.OpenInputStream(testsupport::EntryPath(path));
  return in ? ReadAll(*in) : "<null>";
}

// Writes one entry; false when the updater gave no stream or took less than all of `data`.
inline bool WriteEntry(zeblib::PackageUpdater& updater, const std::string& path, const std::string& data,
                       bool compress = true, const zeblib::EntryInfo* info = nullptr) {
  zeblib::SmartPtr<zeblib::OutputStream> out = updater.OpenOutputStream(testsupport::EntryPath(path), compress, info);
  return out && out->Write(data.data(), static_cast<uint32_t>(data.size())) == data.size();
}

}  // namespace ziptest

#endif  // TESTS_ZEBLIB_ZIPPACKAGETESTSUPPORT_H_
