// The module's registration table against the plug-in's table of
// implementations: each record once, of an implementation the table
// names, persistent exactly where the table says, with sizes and no
// reserved functions. (Each is made and destroyed in the plug-in's own
// tests, RegistrationRecordsTest: made here, the UCF service would take the
// package library's process-wide singletons, which the unloaded module
// leaves behind.)
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/PlugInLoader.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/resources/ZEBBossDeclarations.h"
#include "tests/source/HostTest.h"

namespace {

constexpr char kModulePath[] = ZEB_MODULE_PATH;
constexpr PluginID kPluginID = 0x43;

struct Expected {
  const char* name;
  bool persistent;
};

// All 33, by identifier.
const std::map<ImplementationID, Expected>& Table() {
  static const std::map<ImplementationID, Expected> table = {
      {kZEBExportPolicyImpl, {"ZEBExportPolicy", false}},
      {kZEBScriptUtilsImpl, {"ZEBScriptUtils", false}},
      {kReplaceZEBLinkObjectCmdImpl, {"ReplaceZEBLinkObjectCmd", false}},
      {kZEBUtilsImpl, {"ZEBUtils", false}},
      {kZEBResTargetImportPolicyImpl, {"ZEBResTargetImportPolicy", false}},
      {kZEBResourceImportPolicyImpl, {"ZEBResourceImportPolicy", false}},
      {kZEBExportStreamImpl, {"ZEBExportStream", false}},
      {kZEBImportStreamImpl, {"ZEBImportStream", false}},
      {kZEBLinkObjectDataImpl, {"ZEBLinkObjectData", true}},
      {kZEBLinkObjectImpl, {"ZEBLinkObject", true}},
      {kZEBLinkUtilsImpl, {"ZEBLinkUtils", false}},
      {kZEBJobBagCacheManagerImpl, {"ZEBJobBagCacheManager", false}},
      {kZEBPackageUtilsImpl, {"ZEBPackageUtils", false}},
      {kZEBCharacterStylesResTypeImpl, {"ZEBCharacterStylesResType", false}},
      {kZEBObjectStylesResTypeImpl, {"ZEBObjectStylesResType", false}},
      {kZEBParagraphStylesResTypeImpl, {"ZEBParagraphStylesResType", false}},
      {kZEBStrokeStylesResTypeImpl, {"ZEBStrokeStylesResType", false}},
      {kZEBSwatchesResTypeImpl, {"ZEBSwatchesResType", false}},
      {kZEBPackageStreamDataImpl, {"ZEBPackageStreamData", false}},
      {kZEBAutoRenameResourceImportPolicyImpl, {"ZEBAutoRenameResourceImportPolicy", false}},
      {kZEBScriptProviderImpl, {"ZEBScriptProvider", false}},
      {kZEBExportPolicyDataImpl, {"ZEBExportPolicyData", false}},
      {kJobBagImpl, {"JobBag", true}},
      {kJobBagManagerImpl, {"JobBagManager", true}},
      {kJobBagPrefsImpl, {"JobBagPrefs", false}},
      {kZEBImportResultsDataImpl, {"ZEBImportResultsData", false}},
      {kZEBImportPolicyHelperImpl, {"ZEBImportPolicyHelper", false}},
      {kJobBagScriptObjectImpl, {"JobBagScriptObject", false}},
      {kMailServiceImpl, {"MailServiceImpl", false}},
      {kUCFPackageUtilsImpl, {"UCFPackageUtils", false}},
      {kUCFStreamReadImpl, {"UCFStreamRead", false}},
      {kUCFStreamWriteImpl, {"UCFStreamWrite", false}},
      {kUCFStreamPropertyImpl, {"UCFStreamProperty", false}},
  };
  return table;
}

class RegistrationTableTest : public testsupport::HostTest {};

TEST_F(RegistrationTableTest, TheModuleRegistersTheTableOfImplementations) {
  ASSERT_EQ(Table().size(), 33u);
  size_t persistent = 0;
  for (const auto& [id, expected] : Table()) persistent += expected.persistent ? 1 : 0;
  ASSERT_EQ(persistent, 4u);

  std::string error;
  auto module = host::PlugInModule::Open(kModulePath, &error);
  ASSERT_TRUE(module) << error;
  ASSERT_TRUE(module->Start(kPluginID, zeb::BossDeclarations()));
  const std::vector<host::RegisteredImplementation> records = host::RegisteredImplementations(kPluginID);

  std::set<ImplementationID> seen;
  size_t registeredPersistent = 0;
  for (const host::RegisteredImplementation& record : records) {
    const auto found = Table().find(record.id);
    ASSERT_NE(found, Table().end()) << std::hex << "0x" << record.id << " is no implementation of the plug-in";
    const Expected& expected = found->second;
    EXPECT_TRUE(seen.insert(record.id).second) << expected.name << " twice";
    EXPECT_EQ(record.readWrite != nullptr, expected.persistent) << expected.name;
    registeredPersistent += record.readWrite ? 1 : 0;
    EXPECT_EQ(record.reserved1, nullptr) << expected.name;
    EXPECT_EQ(record.reserved2, nullptr) << expected.name;
    ASSERT_TRUE(record.create && record.destroy && record.size) << expected.name;
    EXPECT_GT(record.size(), sizeof(void*)) << expected.name;
  }
  std::string missing;
  for (const auto& [id, expected] : Table()) {
    if (!seen.count(id)) missing += std::string(" ") + expected.name;
  }
  EXPECT_EQ(missing, "") << "not registered";
  EXPECT_EQ(records.size(), 33u);
  EXPECT_EQ(registeredPersistent, 4u);
  EXPECT_TRUE(host::AssertLog::Records().empty());
  EXPECT_TRUE(module->Stop());
}

}  // namespace
