// The plug-in object and the module entry, linked into the test program.
#include "source/components/zeb/ZEBPlugIn.h"

#include <gtest/gtest.h>

#include "source/components/zeb/ZEBAssert.h"
#include "source/public/libs/publiclib/files/WResourceAccess.h"
#include "tests/source/HostTest.h"

namespace {

using ZEBPlugInTest = testsupport::HostTest;

TEST_F(ZEBPlugInTest, ModuleEntryActsOnProcessAttachOnly) {
  const FVFile before = FVFile::FromUTF8("/before/module.so");
  const FVFile module = FVFile::FromUTF8("/opt/host/plug-ins/zeb.so");
  for (uint32_t reason : {0u, 1u, 2u, 3u}) {
    WBaseResourceAccess::SetResourceFile(before);
    EXPECT_EQ(ZEBModuleEntry(reason, module), 1) << reason;
    EXPECT_EQ(GetPlugIn()->GetResourceFile(), reason == 1 ? module : before) << reason;
  }
  EXPECT_TRUE(host::AssertLog::Records().empty());
}

TEST_F(ZEBPlugInTest, SettingTheResourceFileWhileInUseIsReportedAndDone) {
  WBaseResourceAccess::ResourceFileInfo& info = WBaseResourceAccess::GetGlobalResourceFileInfo();
  const FVFile module = FVFile::FromUTF8("/opt/host/plug-ins/zeb.so");
  {
    WResourceAccess inUse(info);
    EXPECT_EQ(info.useCount, 1);
    info.state = 5;
    ZEBModuleEntry(zeb::kProcessAttach, module);
    EXPECT_EQ(info.useCount, 0);
    EXPECT_EQ(info.state, 0);
  }
  const auto records = host::AssertLog::Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message,
            "SetResourceFile: Cannot set a  global resource file; The current one is in use/open");
  EXPECT_EQ(records[0].sourceFile, "source/public/libs/publiclib/files/WResourceAccess");
  EXPECT_EQ(records[0].line, 53);
  EXPECT_EQ(info.file, module);
  EXPECT_EQ(info.useCount, 0);
}

TEST_F(ZEBPlugInTest, OnePlugInObjectWhoseFlagFollowsTheSharedParser) {
  EXPECT_EQ(GetPlugIn(), &zeb::ThePlugIn());
  EXPECT_EQ(GetPlugIn(), GetPlugIn());
  ZEBPlugIn& plugIn = zeb::ThePlugIn();
  ASSERT_TRUE(plugIn.Load(GetExecutionContextSession()));
  EXPECT_TRUE(plugIn.IsSharedParserBound());
  EXPECT_TRUE(plugIn.Unload());
  EXPECT_FALSE(plugIn.IsSharedParserBound());
  EXPECT_EQ(host::GetSharedLibraryControls().unbindCalls, 1);
  EXPECT_TRUE(plugIn.Unload()) << "a second unload ends nothing twice";
  EXPECT_EQ(host::GetSharedLibraryControls().unbindCalls, 1);
}

TEST_F(ZEBPlugInTest, AssertionsNameTheirSourceWithoutFolderOrExtension) {
  zeb::ReportAssertion("a", "/work/tree/source/components/zeb/ZEBPlugIn.cpp", 84);
  zeb::ReportAssertion("b", "components/zeb/UCFXferBytes.cpp", 7);
  zeb::ReportAssertion("c", nullptr, 1);
  const auto records = host::AssertLog::Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].sourceFile, "components/zeb/ZEBPlugIn");
  EXPECT_EQ(records[0].line, 84);
  EXPECT_EQ(records[1].sourceFile, "components/zeb/UCFXferBytes");
  EXPECT_EQ(records[2].sourceFile, "");
}

}  // namespace
