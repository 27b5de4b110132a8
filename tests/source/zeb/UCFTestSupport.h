// Fixture of the UCF service tests: the stand-in host with the plug-in
// loaded as the host loads it (classes declared, shared parser bound,
// implementations registered) and the service taken from the utilities,
// plus small helpers for entries written and read through host streams.
#ifndef TESTS_SOURCE_ZEB_UCFTESTSUPPORT_H_
#define TESTS_SOURCE_ZEB_UCFTESTSUPPORT_H_

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/Stream.h"
#include "source/components/zeb/IUCFPackageUtils.h"
#include "source/components/zeb/ZEBPlugIn.h"
#include "source/components/zeb/resources/ZEBBossDeclarations.h"
#include "tests/pkg/PackageTestSupport.h"
#include "tests/source/HostTest.h"

namespace ucftest {

constexpr PluginID kPluginID = 0x5A;
constexpr char kMediaType[] = "application/x-ucf-test";

class UCFTest : public testsupport::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::DeclareClasses(zeb::BossDeclarations());
    ASSERT_TRUE(zeb::ThePlugIn().Load(GetExecutionContextSession()));
    zeb::ThePlugIn().LoadFactories(kPluginID, GetExecutionContextSession());
    service_.reset(static_cast<IUCFPackageUtils*>(UtilsBoss::QueryUtils(IID_IUCFPACKAGEUTILS)));
    ASSERT_TRUE(service_);
  }

  void TearDown() override {
    service_.reset();
    zeb::ThePlugIn().Unload();
    HostTest::TearDown();
  }

  IUCFPackageUtils& service() { return *service_.get(); }
  FVFile File(const std::string& name) const { return FVFile::FromUTF8((dir() / name).string()); }
  static FVFile FileAt(const std::filesystem::path& path) { return FVFile::FromUTF8(path.string()); }

  // A created package, tracked or not; fails the test when there is none.
  IUCFPackageUtils::PackageRef* Create(const std::string& name, bool track = false) {
    uint32_t error = 0;
    IUCFPackageUtils::PackageRef* ref = service().CreatePackage(File(name), kMediaType, track, &error);
    EXPECT_NE(ref, nullptr) << error;
    return ref;
  }

  // Writes `data` into a new entry; false when any of it was refused.
  bool Write(IUCFPackageUtils::PackageRef* ref, const std::string& name, const std::string& data,
             uint32_t method = 8, const IUCFStreamProperty::Properties* properties = nullptr) {
    host::QPtr<IQzStream> out(service().CreateEntryStream(ref, WideString::FromUTF8(name), method, properties));
    if (!out) return false;
    std::string copy = data;
    const int32_t n = static_cast<int32_t>(copy.size());
    return out->XferByte(reinterpret_cast<uint8_t*>(copy.data()), n) == n;
  }

  // The whole entry through a host read stream.
  std::string Read(IUCFPackageUtils::PackageRef* ref, const std::string& name) {
    host::QPtr<IQzStream> in(service().OpenEntryStream(ref, WideString::FromUTF8(name)));
    if (!in) return "<none>";
    std::string data;
    uint8_t block[777];
    for (int32_t n; (n = in->XferByte(block, sizeof block)) > 0;) data.append(reinterpret_cast<char*>(block), n);
    return data;
  }

 private:
  host::QPtr<IUCFPackageUtils> service_;
};

}  // namespace ucftest

#endif  // TESTS_SOURCE_ZEB_UCFTESTSUPPORT_H_
