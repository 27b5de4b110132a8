// The mail service inside the real plug-in module, loaded as the host loads it.
#include <stdlib.h>

#include "platform/host/PlugInLoader.h"
#include "platform/host/Session.h"
#include "platform/host/SharedLibraries.h"
#include "source/components/zeb/IMailService.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/resources/ZEBBossDeclarations.h"
#include "tests/mail/StandIns.h"

namespace mailtest {
namespace {

constexpr PluginID kPlugin = 0x7E59;

// ZEB_DLL_MAP belongs to the whole process, so it is unset on both sides of a test; a test that
// stops halfway leaves no mapping for the next one.
class MailModuleTest : public MailTest {
 protected:
  void SetUp() override {
    MailTest::SetUp();
    host::ResetSharedLibraries();
    unsetenv("ZEB_DLL_MAP");
  }
  void TearDown() override {
    unsetenv("ZEB_DLL_MAP");
    host::ResetSharedLibraries();
    MailTest::TearDown();
  }
};

TEST_F(MailModuleTest, ServiceSendsOnlyThroughAMappedMailLibrary) {
  std::string error;
  auto module = host::PlugInModule::Open(ZEB_MODULE_PATH, &error);
  ASSERT_TRUE(module) << error;
  ASSERT_TRUE(module->Start(kPlugin, zeb::BossDeclarations()));
  {
    // The service and the message live in this inner scope so that both are gone before the module
    // is stopped.
    host::QPtr<IMailService> service(static_cast<IMailService*>(UtilsBoss::QueryUtils(IID_IMAILSERVICE)));
    ASSERT_TRUE(service);
    std::unique_ptr<IMailService::Message> message(
        service->CreateMessage(QzString(WideString(u"s")), QzString(WideString(u"b"))));
    message->AddRecipient(QzString(WideString(u"ann@example.com")), 1);

    // The module keeps its own library map: it knows only the setting's file.
    EXPECT_EQ(service->SendMessage(*message), kMailServiceUnavailableError);
    EXPECT_EQ(mapi().SendCount(), 0);

    const auto mapFile = dir() / "dll.map";
    testsupport::WriteFile(mapFile, "MAPI32.dll=" + mapi().path() + "\n");
    setenv("ZEB_DLL_MAP", mapFile.c_str(), 1);
    EXPECT_EQ(service->SendMessage(*message), 0);
    EXPECT_EQ(mapi().SendCount(), 1);
    EXPECT_FALSE(SpooledMessage(1).empty());
  }
  EXPECT_TRUE(module->Stop());
}

}  // namespace
}  // namespace mailtest
