/*
 * Checks how the host makes objects out of registered implementations and destroys them again. A
 * class maps interfaces to implementations, and the test parts log their construction and
 * destruction in a shared list, so the tests can compare which parts were made, in what order, and
 * when they went. SetUp clears that list and registers the parts before declaring the classes that
 * name them. The remaining tests cover failed creation, the registry's rules for duplicates and
 * for unloading a plug-in, and classes that gain parts later.
 */
#include "platform/host/ObjectModel.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/HostIDs.h"
#include "tests/source/HostTest.h"

namespace {

constexpr ClassID kTestBoss = 0x7E570001;
constexpr ClassID kHalfBoss = 0x7E570002;
constexpr InterfaceID IID_IFIRST = 0x7E571001;
constexpr InterfaceID IID_ISECOND = 0x7E571002;
constexpr InterfaceID IID_ITHIRD = 0x7E571003;
constexpr InterfaceID IID_IUNDECLARED = 0x7E571004;
constexpr ImplementationID kFirstImpl = 0x7E572001;
constexpr ImplementationID kSecondImpl = 0x7E572002;
// No test registers this one, which is what makes kHalfBoss impossible to create.
constexpr ImplementationID kMissingImpl = 0x7E572003;

// Filled by the constructors and destructors of the parts, and emptied in SetUp so that no test
// sees another's events.
std::vector<std::string> gEvents;

class ICounter : public IQzUnknown {
 public:
  virtual int Which() = 0;

 protected:
  // Protected, so a holder cannot delete a part through the interface and has to call Release.
  ~ICounter() = default;
};

// The number tells the parts apart, both in the log and in the answer of Which, so one template
// serves wherever a distinct implementation is needed.
template <int N>
class CountingImpl : public CQzUnknown<ICounter> {
 public:
  explicit CountingImpl(IQzUnknown* boss) : CQzUnknown<ICounter>(boss) {
    gEvents.push_back("make " + std::to_string(N));
  }
  ~CountingImpl() override { gEvents.push_back("destroy " + std::to_string(N)); }
  int Which() override { return N; }
};

class ObjectModelTest : public testsupport::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    gEvents.clear();
    ASSERT_TRUE(Register<CountingImpl<1>>(kFirstImpl));
    ASSERT_TRUE(Register<CountingImpl<2>>(kSecondImpl));
    // The second implementation serves two interfaces.
    host::DeclareClass({kTestBoss, false,
                        {{IID_IFIRST, kFirstImpl}, {IID_ISECOND, kSecondImpl}, {IID_ITHIRD, kSecondImpl}}});
    // One half of this class could be made and the other could not.
    host::DeclareClass({kHalfBoss, false, {{IID_IFIRST, kFirstImpl}, {IID_ISECOND, kMissingImpl}}});
  }
};

// Creation gives one reference and each successful query adds one, three in all. The object
// outlives the release of the pointer it was created through, and its parts go only with the third
// release, last made first.
TEST_F(ObjectModelTest, LastReleaseDestroysEveryPartOnceInReverseOrder) {
  IQzUnknown* first = CreateObject(kTestBoss, IID_IFIRST);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(static_cast<ICounter*>(first)->Which(), 1);
  EXPECT_EQ(GetClass(first), kTestBoss);
  EXPECT_EQ(host::LiveBossCount(kTestBoss), 1u);

  IQzUnknown* second = first->QueryInterface(IID_ISECOND);
  IQzUnknown* third = first->QueryInterface(IID_ITHIRD);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(static_cast<ICounter*>(second)->Which(), 2);
  EXPECT_EQ(second, third) << "one part serves both interfaces";
  EXPECT_EQ(first->QueryInterface(IID_IUNDECLARED), nullptr);

  first->Release();
  second->Release();
  EXPECT_EQ(host::LiveBossCount(kTestBoss), 1u) << "one reference is left";
  EXPECT_EQ(gEvents, (std::vector<std::string>{"make 1", "make 2"}));
  third->Release();
  EXPECT_EQ(host::LiveBossCount(kTestBoss), 0u);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"make 1", "make 2", "destroy 2", "destroy 1"}));
}

TEST_F(ObjectModelTest, CreateObjectFailsWithoutMakingAnything) {
  struct Case {
    const char* what;
    ClassID cls;
    InterfaceID iid;
  };
  const Case cases[] = {
      {"unknown class", 0x7E57FFFF, IID_IFIRST},
      {"interface not on the class", kTestBoss, IID_IUNDECLARED},
      {"an implementation is not registered", kHalfBoss, IID_IFIRST},
  };
  // The session has objects of its own, so the count is compared with this starting value and not
  // with zero.
  const size_t sessionObjects = host::LiveBossCount();
  // In the third case the interface asked for has a registered implementation, yet the object is
  // refused because another part of its class has none.
  for (const Case& c : cases) {
    gEvents.clear();
    EXPECT_EQ(CreateObject(c.cls, c.iid), nullptr) << c.what;
    EXPECT_EQ(host::LiveBossCount(), sessionObjects) << c.what;
    EXPECT_EQ(host::LiveImplementationCount(7), 0u) << c.what;
  }
}

// Throws once its base is built, so its destructor never runs and the log has no entry for it.
class ThrowingImpl : public CQzUnknown<ICounter> {
 public:
  explicit ThrowingImpl(IQzUnknown* boss) : CQzUnknown<ICounter>(boss) { throw std::runtime_error("no"); }
  int Which() override { return 0; }
};

TEST_F(ObjectModelTest, AConstructorThatThrowsGivesNoObjectAndAReport) {
  constexpr ImplementationID kThrowingImpl = 0x7E572004;
  constexpr ClassID kThrowingBoss = 0x7E570003;
  ASSERT_TRUE(Register<ThrowingImpl>(kThrowingImpl));
  host::DeclareClass({kThrowingBoss, false, {{IID_IFIRST, kFirstImpl}, {IID_ISECOND, kThrowingImpl}}});
  EXPECT_EQ(CreateObject(kThrowingBoss, IID_IFIRST), nullptr);
  EXPECT_TRUE(host::AssertLog::Contains("an implementation could not be made"));
  // The first part was complete when the second threw, so it has to be destroyed again or it would
  // leak.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"make 1", "destroy 1"}));
}

// An object made with CreateObject belongs to no database, so it has no UID and its reference
// equals an empty one. A null object has class 0.
TEST_F(ObjectModelTest, IdentityOfObjectsOutsideADatabase) {
  host::QPtr<IQzUnknown> obj(CreateObject(kTestBoss, IID_ISECOND));
  EXPECT_EQ(GetUID(obj.get()), kInvalidUID);
  EXPECT_EQ(GetDataBase(obj.get()), nullptr);
  EXPECT_EQ(GetUIDRef(obj.get()), UIDRef());
  EXPECT_EQ(GetClass(nullptr), 0u);
  PreDirty(obj.get());  // nothing to mark, and no harm
}

TEST_F(ObjectModelTest, RegistryRefusesASecondRecordForOneIdentifier) {
  // The second attempt comes from plug-in 8, so the plug-in number 7 found below proves that the
  // first record was not replaced.
  EXPECT_FALSE(Register<CountingImpl<3>>(kFirstImpl, 8));
  EXPECT_TRUE(host::AssertLog::Contains("RegisterImplementation: implementation registered twice"));
  const auto record = host::FindImplementation(kFirstImpl);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->plugin, 7u) << "the first record stays";
  const auto mine = host::RegisteredImplementations(7);
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[0].id, kFirstImpl);
  EXPECT_EQ(mine[1].id, kSecondImpl);
  // CountingImpl has no ReadWrite method, so its record carries none.
  EXPECT_EQ(mine[0].readWrite, nullptr);
  EXPECT_EQ(mine[0].size(), sizeof(CountingImpl<1>));
}

// An object's code belongs to its plug-in, so the records of plug-in 7 can go only after the last
// object made from them has been released.
TEST_F(ObjectModelTest, ModuleRecordsStayWhileItsObjectsLive) {
  IQzUnknown* obj = CreateObject(kTestBoss, IID_IFIRST);
  EXPECT_FALSE(host::UnregisterPlugIn(7));
  EXPECT_TRUE(host::FindImplementation(kFirstImpl));
  obj->Release();
  EXPECT_TRUE(host::UnregisterPlugIn(7));
  EXPECT_FALSE(host::FindImplementation(kFirstImpl));
  EXPECT_TRUE(host::FindImplementation(kURIUtilsImpl)) << "the host's own records stay";
}

TEST_F(ObjectModelTest, PartsAddedToAClassLaterAreMadeAtTheFirstQuery) {
  constexpr InterfaceID IID_ILATE = 0x7E571010;
  constexpr ImplementationID kLateImpl = 0x7E572010;
  host::QPtr<IQzUnknown> utils(UtilsBoss::QueryUtils(IID_IURIUTILS));
  ASSERT_TRUE(utils);
  EXPECT_EQ(UtilsBoss::QueryUtils(IID_ILATE), nullptr);
  // The utilities object already exists here, as the query above shows. The failed query that
  // follows is not remembered: once the implementation is registered, the same call succeeds.
  host::DeclareClass({kUtilsBoss, false, {{IID_ILATE, kLateImpl}}});
  EXPECT_EQ(UtilsBoss::QueryUtils(IID_ILATE), nullptr) << "not registered yet";
  ASSERT_TRUE(Register<CountingImpl<4>>(kLateImpl));
  host::QPtr<ICounter> late(static_cast<ICounter*>(UtilsBoss::QueryUtils(IID_ILATE)));
  ASSERT_TRUE(late);
  EXPECT_EQ(late->Which(), 4);
}

}  // namespace
