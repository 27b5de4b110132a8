#include "pkg/PackageException.h"

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "pkg/BasePkgFileSystem.h"
#include "pkg/PkgHexStrings.h"

namespace pkg {
namespace {

TEST(PackageExceptionTest, MessagesComeFromTheTable) {
  struct Case {
    int32_t code;
    const char* text;
  } cases[] = {
      {0, "PKGLIB SAMPLE ERROR MESSAGE: NONE"},
      {1, "PKGLIB SAMPLE ERROR MESSAGE: Out of Memory"},
      {2, "PKGLIB SAMPLE ERROR MESSAGE: Couldn't read all bytes of CDH"},
      {7, "PKGLIB SAMPLE ERROR MESSAGE: file size too big"},
      {19, "PKGLIB SAMPLE ERROR MESSAGE: NOT Implemented"},
      {22, "PKGLIB SAMPLE ERROR MESSAGE: Client Error Bad Argument"},
      {26, "PKGLIB SAMPLE ERROR MESSAGE: Package Open Write-Only"},
      {45, "PKGLIB SAMPLE ERROR MESSAGE: Conformance Violation"},
      {49, "PKGLIB SAMPLE ERROR MESSAGE: Error Deleting Temp File"},
      {50, "PKGLIB SAMPLE ERROR MESSAGE: UNKNOWN Error Code"},
      {51, "PKGLIB SAMPLE ERROR MESSAGE: UNKNOWN Error Code"},
      {-1, "PKGLIB SAMPLE ERROR MESSAGE: UNKNOWN Error Code"},
      {INT32_MIN, "PKGLIB SAMPLE ERROR MESSAGE: UNKNOWN Error Code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    PackageException e(c.code);
    EXPECT_STREQ(e.what(), c.text);
    EXPECT_EQ(e.GetErrorCode(), c.code);
    PackageIOException io(c.code);
    EXPECT_STREQ(io.what(), c.text);
  }
}

TEST(PackageExceptionTest, EveryCodeHasItsOwnPrefixedText) {
  std::vector<std::string> seen;
  for (int32_t code = 0; code < kErrRuntime; ++code) {
    std::string text = PackageErrorMessage(code);
    EXPECT_EQ(text.rfind("PKGLIB SAMPLE ERROR MESSAGE: ", 0), 0u) << code;
    EXPECT_EQ(text.find("PKGLIB", 1), std::string::npos) << code;  // prefix only once
    for (const std::string& other : seen) EXPECT_NE(text, other) << code;
    seen.push_back(text);
  }
}

TEST(PackageExceptionTest, RuntimeErrorCarriesTheRuntimeTextAndCode50) {
  PackageIOException e = PackageIOException::FromErrno(ENOENT);
  std::string expected = strerror(ENOENT);
  // A later runtime call must not change what the catcher reads.
  (void)strerror(EACCES);
  EXPECT_EQ(e.GetErrorCode(), kErrRuntime);
  EXPECT_EQ(std::string(e.what()), expected);
  EXPECT_EQ(std::string(e.what()).find("PKGLIB"), std::string::npos);

  PackageIOException copy = e;
  EXPECT_STREQ(copy.what(), e.what());
  EXPECT_EQ(copy.GetErrorCode(), kErrRuntime);
}

TEST(PackageExceptionTest, ThrownClassFollowsTheCode) {
  const int32_t file_codes[] = {2, 3, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15, 29, 48};
  for (int32_t code = -1; code <= 51; ++code) {
    bool is_file = std::find(std::begin(file_codes), std::end(file_codes), code) != std::end(file_codes);
    try {
      ThrowPackageError(code);
    } catch (const PackageIOException& e) {
      EXPECT_TRUE(is_file) << code;
      EXPECT_EQ(e.GetErrorCode(), code);
    } catch (const PackageException& e) {
      EXPECT_FALSE(is_file) << code;
      EXPECT_EQ(e.GetErrorCode(), code);
    }
  }
  // Callers outside the library catch the standard base.
  try {
    ThrowRuntimeError(EACCES);
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), strerror(EACCES));
  }
}

TEST(SingletonTest, ConcurrentFirstRequestsAgreeOnOneInstance) {
  std::vector<std::thread> threads;
  std::vector<BasePkgHexStrings*> hex(16, nullptr);
  std::vector<BasePkgFileSystem*> fs(16, nullptr);
  for (size_t i = 0; i < hex.size(); ++i) {
    threads.emplace_back([&, i] {
      hex[i] = BasePkgHexStrings::GetInstance();
      fs[i] = BasePkgFileSystem::GetInstance();
    });
  }
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < hex.size(); ++i) {
    EXPECT_EQ(hex[i], hex[0]);
    EXPECT_EQ(fs[i], fs[0]);
  }
  EXPECT_NE(hex[0], nullptr);
  EXPECT_NE(fs[0], nullptr);
  EXPECT_EQ(BasePkgHexStrings::GetInstance(), hex[0]);
  EXPECT_EQ(BasePkgFileSystem::GetInstance(), fs[0]);
}

}  // namespace
}  // namespace pkg
