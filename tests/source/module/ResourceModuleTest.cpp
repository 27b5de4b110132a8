// Resource exchange in the real plug-in module, seen through the host only.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Document.h"
#include "platform/host/PlugInLoader.h"
#include "platform/host/ServiceRegistry.h"
#include "platform/host/StreamUtil.h"
#include "source/components/zeb/IZEBUtils.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/resources/ZEBBossDeclarations.h"
#include "tests/source/HostTest.h"

namespace {

using host::QPtr;

constexpr PluginID kPluginID = 0x43;

class ResourceModuleTest : public testsupport::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    std::string error;
    module_ = host::PlugInModule::Open(ZEB_MODULE_PATH, &error);
    ASSERT_TRUE(module_) << error;
    ASSERT_TRUE(module_->Start(kPluginID, zeb::BossDeclarations()));
  }
  void TearDown() override {
    if (module_) {
      EXPECT_TRUE(module_->Stop());
    }
    module_.reset();
    HostTest::TearDown();
  }

  std::unique_ptr<host::PlugInModule> module_;
};

TEST_F(ResourceModuleTest, TheKindsAreServiceProvidersAndUtilsExportThroughThem) {
  {
    QPtr<IServiceRegistry> registry(GetExecutionContextSession(), IID_ISERVICEREGISTRY);
    ASSERT_EQ(registry->GetServiceProviderCount(kZEBResourceTypeService), 5);
    for (int32_t i = 0; i < 5; ++i) {
      QPtr<IQzUnknown> provider(registry->QueryNthServiceProvider(kZEBResourceTypeService, i));
      EXPECT_TRUE(QPtr<IZEBResourceType>(provider.get(), IID_IZEBRESOURCETYPE)) << i;
    }
    host::Document doc;
    doc.AddTint(WideString(u"Blue 50%"), doc.AddColor(WideString(u"Blue")), 50);
    QPtr<IZEBUtils> utils(static_cast<IZEBUtils*>(UtilsBoss::QueryUtils(IID_IZEBUTILS)));
    ASSERT_TRUE(utils);
    host::MemoryXferBytes* bytes = nullptr;
    QPtr<IQzStream> stream(host::CreateMemoryStreamWrite(&bytes));
    ASSERT_EQ(utils->ExportResourcesOfType(0x1F02, UIDList(doc.DataBase()), stream.get(), 0, nullptr), kSuccess);
    const std::string& snippet = bytes->Bytes();
    EXPECT_NE(snippet.find("<?fvx SnippetType=\"DocumentResource\"?>\n<SnippetRoot>\n<Color Self=\"Color/None\""),
              std::string::npos)
        << snippet;
    EXPECT_NE(snippet.find("<Tint Self=\"Tint/Blue 50%\""), std::string::npos);
  }
  EXPECT_TRUE(host::AssertLog::Records().empty());
}

}  // namespace
