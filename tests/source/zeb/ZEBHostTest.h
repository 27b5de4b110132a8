// Fixture for tests of the plug-in's objects in the stand-in host: the
// plug-in's classes are declared and its implementations registered in a
// fresh session, as the host's loader would, and the job-bag cache is the
// test's own. SaveAndRestart takes the session through a new process: the
// database is saved, the session ended and started again with the plug-in,
// the cache forgotten, and the saved database read back.
#ifndef TESTS_SOURCE_ZEB_ZEBHOSTTEST_H_
#define TESTS_SOURCE_ZEB_ZEBHOSTTEST_H_

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/HostIDs.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/Session.h"
#include "platform/host/StreamUtil.h"
#include "platform/host/URIUtils.h"
#include "source/components/zeb/IZEBPackageUtils.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBPlugIn.h"
#include "source/components/zeb/resources/ZEBBossDeclarations.h"
#include "tests/source/HostTest.h"
#include "zeblib/JobBagCacheManager.h"

namespace zebtest {

constexpr PluginID kPluginID = 0x51;

class ZEBHostTest : public testsupport::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    zeblib::JobBagCacheManager::DestroyInstance();
    StartPlugIn();
  }

  void TearDown() override {
    EXPECT_EQ(host::LiveBossCount(kZEBImportStreamBoss), 0u) << "a read stream outlived the test";
    EXPECT_EQ(host::LiveBossCount(kZEBExportStreamBoss), 0u) << "a write stream outlived the test";
    zeblib::JobBagCacheManager::DestroyInstance();
    HostTest::TearDown();
  }

  static void StartPlugIn() {
    host::DeclareClasses(zeb::BossDeclarations());
    zeb::ThePlugIn().LoadFactories(kPluginID, GetExecutionContextSession());
  }

  // Objects the test still holds live on outside the new session.
  static bool SaveAndRestart() {
    const std::string saved = host::SaveSession();
    host::EndSession();
    zeblib::JobBagCacheManager::DestroyInstance();
    if (!host::StartSession()) return false;
    StartPlugIn();
    return host::RestartSession(saved);
  }

  static host::QPtr<IZEBPackageUtils> PackageUtils() {
    return host::QPtr<IZEBPackageUtils>(static_cast<IZEBPackageUtils*>(UtilsBoss::QueryUtils(IID_IZEBPACKAGEUTILS)));
  }

  static URI FileURI(const std::filesystem::path& path) {
    return URI(host::FileToURIText(FVFile::FromUTF8(path.string())).value_or(""));
  }
  static FVFile File(const std::filesystem::path& path) { return FVFile::FromUTF8(path.string()); }
  static FVPath Path(const char16_t* text) { return FVPath(WideString(text)); }

  // The whole of a host stream, read in pieces of `chunk` bytes.
  static std::string ReadAll(IQzStream* stream, int32_t chunk = 1000) {
    std::string out;
    std::string buffer(static_cast<size_t>(chunk), '\0');
    while (true) {
      const int32_t n = stream->XferByte(reinterpret_cast<uint8_t*>(buffer.data()), chunk);
      if (n <= 0) break;
      out.append(buffer.data(), static_cast<size_t>(n));
    }
    return out;
  }
  static bool WriteAll(IQzStream* stream, const std::string& bytes) {
    std::string copy = bytes;
    return stream->XferByte(reinterpret_cast<uint8_t*>(copy.data()), static_cast<int32_t>(copy.size())) ==
           static_cast<int32_t>(copy.size());
  }

  // A python3 check over a file; 0 when it passes.
  static int Python(const std::string& program, const std::filesystem::path& file, std::string* out) {
    return testsupport::RunCommand("python3 -c \"" + program + "\" '" + file.string() + "'", out);
  }
};

}  // namespace zebtest

#endif  // TESTS_SOURCE_ZEB_ZEBHOSTTEST_H_
