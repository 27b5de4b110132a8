// Every record the plug-in's code registers makes its implementation for a
// boss and destroys it again without a trace, and ignores a null one.
#include <gtest/gtest.h>

#include "platform/host/ImplementationRegistry.h"
#include "tests/source/zeb/ZEBHostTest.h"

namespace {

// A boss with nothing on it, for implementations made outside any object.
class EmptyBoss final : public IQzUnknown {
 public:
  IQzUnknown* QueryInterface(InterfaceID) override { return nullptr; }
  void AddRef() override {}
  void Release() override {}
};

class RegistrationRecordsTest : public zebtest::ZEBHostTest {};

TEST_F(RegistrationRecordsTest, EachImplementationIsMadeAndDestroyedClean) {
  const std::vector<host::RegisteredImplementation> records = host::RegisteredImplementations(zebtest::kPluginID);
  // All 33 but the mail service, which comes with the module alone.
  EXPECT_GE(records.size(), 28u);
  for (const host::RegisteredImplementation& record : records) {
    EmptyBoss boss;
    host::Implementation* made = record.create(&boss);
    EXPECT_NE(made, nullptr) << std::hex << record.id;
    record.destroy(made);
    record.destroy(nullptr);
  }
  EXPECT_TRUE(host::AssertLog::Records().empty());
}

}  // namespace
