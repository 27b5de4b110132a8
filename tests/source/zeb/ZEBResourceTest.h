// Fixture for the resource exchange: the plug-in in a fresh session (as
// ZEBHostTest gives it) and a fresh document.
#ifndef TESTS_SOURCE_ZEB_ZEBRESOURCETEST_H_
#define TESTS_SOURCE_ZEB_ZEBRESOURCETEST_H_

#include <memory>

#include "platform/host/Document.h"
#include "source/components/zeb/IZEBUtils.h"
#include "tests/source/zeb/ZEBHostTest.h"

namespace testsupport {

class ZEBResourceTest : public zebtest::ZEBHostTest {
 protected:
  void SetUp() override {
    ZEBHostTest::SetUp();
    doc_ = std::make_unique<host::Document>();
  }
  void TearDown() override {
    doc_.reset();
    ZEBHostTest::TearDown();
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
