// The plug-in object and the module entry, linked into the test program.
#include "source/components/zeb/ZEBPlugIn.h"

#include <gtest/gtest.h>

#include "source/components/zeb/ZEBAssert.h"
#include "source/public/libs/publiclib/files/WResourceAccess.h"
#include "tests/source/HostTest.h"
#include "zeblib/JobBagCacheManagerImpl.h"

namespace {

using ZEBPlugInTest = testsupport::HostTest;

TEST_F(ZEBPlugInTest, ModuleEntryActsOnProcessAttachOnly) {
  const FVFile before = FVFile::FromUTF8("/before/module.so");
  const FVFile module = FVFile::FromUTF8("/opt/host/plug-ins/zeb.so");
  // Only reason 1 may set the resource file; the others must leave it alone and still return 1.
  for (uint32_t reason : {0u, 1u, 2u, 3u}) {
    // Set back on every pass, so that a value left by reason 1 cannot be mistaken for the work of
    // reason 2 or 3.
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
    // Raises the use count for as long as it lives, which is what makes the attach below count as
    // a change while in use.
    WResourceAccess inUse(info);
    EXPECT_EQ(info.useCount, 1);
    // Any value other than zero would do; it makes the reset to zero visible.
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
  // The entry had already set the count to 0 while the access object was alive. Its destructor has
  // run since, and the count must still be 0 and not -1.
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
  // The unbind counter separates a real unload from a repeated one: it goes to 1 here and stays
  // there after the second call, which still reports success.
  EXPECT_EQ(host::GetSharedLibraryControls().unbindCalls, 1);
  EXPECT_TRUE(plugIn.Unload()) << "a second unload ends nothing twice";
  EXPECT_EQ(host::GetSharedLibraryControls().unbindCalls, 1);
}

// The cache instance keeps its lists until the file's modification time
// changes; a file rewritten behind its back with the old time shows whether
// the instance that answers is still the one from before.
TEST_F(ZEBPlugInTest, UnloadDestroysTheJobBagCacheWhateverTheLoadGave) {
  using zeblib::JobBagCacheManager;
  // One way for Load to go. The two switches are passed to the shared library controls, so that
  // loading stops early, fails at binding or succeeds.
  struct Case {
    const char* what;
    bool nullAddressProc;
    bool dwlFails;
  };
  const Case cases[] = {{"no address procedure", true, false},
                        {"binding fails", false, true},
                        {"binding works", false, false}};
  const vendra::tqs::TqFile cacheFile = zeblib::JobBagCacheManagerImpl::DefaultCacheFile();
  for (const Case& c : cases) {
    // The controls outlast a pass, so they are reset before the switches of the next case are set.
    host::ResetSharedLibraries();
    host::GetSharedLibraryControls().nullAddressProc = c.nullAddressProc;
    host::GetSharedLibraryControls().dwlFails = c.dwlFails;
    // Without the file every case starts from an empty list, which the counts of 2 and 1 below
    // depend on.
    cacheFile.Delete();
    JobBagCacheManager* cache = JobBagCacheManager::GetInstance();
    ASSERT_NE(cache, nullptr);
    ASSERT_TRUE(cache->AddOpenJobBag(zeblib::URI("file:/bags/a.zip"), vendra::tqs::TqFile("/a")).IsOk());
    // A snapshot of the file with one entry, taken before the second is added, to be put back
    // later as valid older content.
    const std::string onlyA = testsupport::ReadFile(cacheFile.GetUTF8Path());
    ASSERT_TRUE(cache->AddOpenJobBag(zeblib::URI("file:/bags/b.zip"), vendra::tqs::TqFile("/b")).IsOk());
    uint64_t seen = 0;
    ASSERT_TRUE(cacheFile.GetAttribute(vendra::tqs::TqTimeAttribute::kModified, seen));
    testsupport::WriteFile(cacheFile.GetUTF8Path(), onlyA);
    // With the old time restored the living instance sees no change and goes on answering 2 from
    // memory, while a new instance has to read the file and finds 1.
    ASSERT_TRUE(cacheFile.SetAttribute(vendra::tqs::TqTimeAttribute::kModified, seen));
    ASSERT_EQ(cache->GetOpenJobBagCount(), 2u) << "the instance has not reread the file";

    // The result is ignored on purpose, since the point is that Unload clears up after a failed
    // load as well.
    zeb::ThePlugIn().Load(GetExecutionContextSession());
    EXPECT_TRUE(zeb::ThePlugIn().Unload());
    // A count of 1 can only come from a new instance, so the old one was destroyed.
    EXPECT_EQ(JobBagCacheManager::GetInstance()->GetOpenJobBagCount(), 1u) << c.what;
    JobBagCacheManager::DestroyInstance();
  }
}

TEST_F(ZEBPlugInTest, AssertionsNameTheirSourceWithoutFolderOrExtension) {
  // Everything up to and including "source/" is dropped along with the extension. The second path
  // has no such folder in it and loses only its extension, and a null path gives an empty name
  // instead of a crash.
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
