// The registration list and LoadFactories, with two implementations that
// exist only in this test program.
#include "source/components/zeb/ZEBRegistration.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Stream.h"
#include "platform/host/StreamUtil.h"
#include "source/components/zeb/ZEBPlugIn.h"
#include "tests/source/HostTest.h"

namespace {

constexpr ImplementationID kTestPlainImpl = 0x7E573001;
constexpr ImplementationID kTestPersistentImpl = 0x7E573002;
constexpr PluginID kPluginID = 9;

class ITestPart : public IQzUnknown {
 protected:
  ~ITestPart() = default;
};

int gLiveParts = 0;

class ZEBTestPlainImpl : public CQzUnknown<ITestPart> {
 public:
  explicit ZEBTestPlainImpl(IQzUnknown* boss) : CQzUnknown<ITestPart>(boss) { ++gLiveParts; }
  ~ZEBTestPlainImpl() override { --gLiveParts; }
};

class ZEBTestPersistentImpl : public ZEBTestPlainImpl {
 public:
  using ZEBTestPlainImpl::ZEBTestPlainImpl;
  void ReadWrite(IQzStream* stream, ImplementationID) { stream->XferInt32(value); }
  int32_t value = 0;
};

}  // namespace

ZEB_REGISTER_IMPLEMENTATION(ZEBTestPlainImpl, kTestPlainImpl);
ZEB_REGISTER_IMPLEMENTATION(ZEBTestPersistentImpl, kTestPersistentImpl);

namespace {

using ZEBRegistrationTest = testsupport::HostTest;

std::vector<ImplementationID> ListedIDs() {
  std::vector<ImplementationID> ids;
  for (ImplementationRegistration* r = GetImplementationRegistrations(); r; r = r->fNext) {
    ids.push_back(r->fImplementationID);
  }
  return ids;
}

TEST_F(ZEBRegistrationTest, ListHoldsEachRecordOnceNewestFirstAndAccessorsGiveTheRecord) {
  const std::vector<ImplementationID> ids = ListedIDs();
  ASSERT_EQ(std::count(ids.begin(), ids.end(), kTestPlainImpl), 1);
  ASSERT_EQ(std::count(ids.begin(), ids.end(), kTestPersistentImpl), 1);
  EXPECT_LT(std::find(ids.begin(), ids.end(), kTestPersistentImpl) - ids.begin(),
            std::find(ids.begin(), ids.end(), kTestPlainImpl) - ids.begin())
      << "within one source file the later record comes first";
  EXPECT_EQ(&ZEBTestPlainImplRegistration(), &ZEBTestPlainImplRegistration());
  EXPECT_EQ(ZEBTestPlainImplRegistration().fImplementationID, kTestPlainImpl);
}

TEST_F(ZEBRegistrationTest, LoadFactoriesHandsTheHostEveryRecordInListOrder) {
  zeb::ThePlugIn().LoadFactories(kPluginID, GetExecutionContextSession());
  EXPECT_TRUE(host::AssertLog::Records().empty());
  const auto records = host::RegisteredImplementations(kPluginID);
  std::vector<ImplementationID> handed;
  for (const auto& record : records) handed.push_back(record.id);
  EXPECT_EQ(handed, ListedIDs());

  host::QPtr<IQzStream> scratch(host::CreateMemoryStreamWrite());
  for (const auto& record : records) {
    // The plug-in's own records are in the list too; these two are the test's.
    if (record.id != kTestPlainImpl && record.id != kTestPersistentImpl) continue;
    const bool persistent = record.id == kTestPersistentImpl;
    EXPECT_EQ(record.readWrite != nullptr, persistent) << record.id;
    EXPECT_EQ(record.reserved1, nullptr);
    EXPECT_EQ(record.reserved2, nullptr);
    EXPECT_EQ(record.size(), persistent ? sizeof(ZEBTestPersistentImpl) : sizeof(ZEBTestPlainImpl));
    host::Implementation* impl = record.create(scratch.get());
    ASSERT_NE(impl, nullptr) << record.id;
    EXPECT_EQ(gLiveParts, 1);
    record.destroy(impl);
    EXPECT_EQ(gLiveParts, 0);
    record.destroy(nullptr);
  }

  // A second hand-over is refused record by record and changes nothing.
  zeb::ThePlugIn().LoadFactories(kPluginID + 1, GetExecutionContextSession());
  EXPECT_TRUE(host::RegisteredImplementations(kPluginID + 1).empty());
  EXPECT_EQ(host::AssertLog::Records().size(), records.size());
}

TEST_F(ZEBRegistrationTest, PersistentRecordsReadAndWriteThroughTheHost) {
  zeb::ThePlugIn().LoadFactories(kPluginID, GetExecutionContextSession());
  constexpr ClassID kTestBoss = 0x7E573101;
  constexpr InterfaceID IID_ITESTPART = 0x7E573201;
  host::DeclareClass({kTestBoss, true, {{IID_ITESTPART, kTestPersistentImpl}}});
  IDataBase* db = host::SessionDataBase();
  const UID uid = db->NewUID(kTestBoss);
  {
    host::QPtr<ITestPart> part(static_cast<ITestPart*>(db->Instantiate(uid, IID_ITESTPART)));
    static_cast<ZEBTestPersistentImpl*>(part.get())->value = 31;
  }
  ASSERT_TRUE(host::RestartSession(host::SaveSession()));
  host::QPtr<ITestPart> part(static_cast<ITestPart*>(db->Instantiate(uid, IID_ITESTPART)));
  ASSERT_TRUE(part);
  EXPECT_EQ(static_cast<ZEBTestPersistentImpl*>(part.get())->value, 31);
}

}  // namespace
