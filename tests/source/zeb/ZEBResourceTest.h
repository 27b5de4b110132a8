// Fixture for the resource exchange: a session with the plug-in's classes
// and implementations, as the host has them once the module is loaded, and
// a fresh document.
#ifndef TESTS_SOURCE_ZEB_ZEBRESOURCETEST_H_
#define TESTS_SOURCE_ZEB_ZEBRESOURCETEST_H_

#include <memory>

#include "platform/host/Document.h"
#include "source/components/zeb/IZEBUtils.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBPlugIn.h"
#include "source/components/zeb/resources/ZEBBossDeclarations.h"
#include "tests/source/HostTest.h"

namespace testsupport {

class ZEBResourceTest : public HostTest {
 protected:
  static constexpr PluginID kPluginID = 0x2B;

  void SetUp() override {
    HostTest::SetUp();
    host::DeclareClasses(zeb::BossDeclarations());
    zeb::ThePlugIn().LoadFactories(kPluginID, GetExecutionContextSession());
    doc_ = std::make_unique<host::Document>();
  }
  void TearDown() override {
    doc_.reset();
    HostTest::TearDown();
  }

  host::Document& doc() { return *doc_; }

  static host::QPtr<IZEBUtils> Utils() {
    return host::QPtr<IZEBUtils>(static_cast<IZEBUtils*>(UtilsBoss::QueryUtils(IID_IZEBUTILS)));
  }
  static host::QPtr<IZEBResourceType> Kind(uint32_t typeID) {
    return host::QPtr<IZEBResourceType>(Utils()->QueryResourceType(typeID));
  }

  std::unique_ptr<host::Document> doc_;
};

}  // namespace testsupport

#endif  // TESTS_SOURCE_ZEB_ZEBRESOURCETEST_H_
