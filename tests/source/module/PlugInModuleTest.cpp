// The plug-in module as the host sees it: mapped, started and stopped
// through the host's loader, and observed only through the host.
#include <dlfcn.h>

#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/PlugInLoader.h"
#include "platform/host/SharedLibraries.h"
#include "source/components/zeb/IMailService.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/resources/ZEBBossDeclarations.h"
#include "tests/source/HostTest.h"

namespace {

constexpr char kModulePath[] = ZEB_MODULE_PATH;
constexpr PluginID kPluginID = 0x42;

class PlugInModuleTest : public testsupport::HostTest {
 protected:
  std::unique_ptr<host::PlugInModule> OpenModule() {
    std::string error;
    auto module = host::PlugInModule::Open(kModulePath, &error);
    EXPECT_TRUE(module) << error;
    return module;
  }
};

TEST_F(PlugInModuleTest, LoadAndUnloadOverEveryBindingOutcome) {
  enum class Binding { kNoAddressProc, kDwlFails, kDwlWorks };
  struct Case {
    Binding binding;
    bool parserBinds;
  };
  const Case cases[] = {
      {Binding::kNoAddressProc, true}, {Binding::kNoAddressProc, false},
      {Binding::kDwlFails, true},      {Binding::kDwlFails, false},
      {Binding::kDwlWorks, true},      {Binding::kDwlWorks, false},
  };
  for (const Case& c : cases) {
    const std::string row = std::to_string(static_cast<int>(c.binding)) + "/" +
                            std::to_string(c.parserBinds);
    host::AssertLog::Clear();
    host::ResetSharedLibraries();
    host::SharedLibraryControls& controls = host::GetSharedLibraryControls();
    controls.nullAddressProc = c.binding == Binding::kNoAddressProc;
    controls.dwlFails = c.binding == Binding::kDwlFails;
    controls.sharedExpatMissing = !c.parserBinds;
    const bool works = c.binding == Binding::kDwlWorks;

    auto module = OpenModule();
    ASSERT_TRUE(module) << row;
    IPlugIn* plugIn = module->GetPlugIn();
    EXPECT_EQ(plugIn->GetPluginID(), 0u) << row;
    EXPECT_EQ(module->Start(kPluginID, zeb::BossDeclarations()), works) << row;
    EXPECT_EQ(plugIn->GetPluginID(), kPluginID) << row;
    EXPECT_EQ(dwl::IsInitialized(), works) << row;
    EXPECT_EQ(host::SharedExpatBound(), works && c.parserBinds) << row;
    EXPECT_EQ(controls.bindCalls, works ? 1 : 0) << row;
    EXPECT_EQ(controls.lastBindVersion, works ? 0x07000000u : 0u) << row;
    EXPECT_EQ(host::AssertLog::Contains("getAddrProc != nil"), c.binding == Binding::kNoAddressProc)
        << row;

    EXPECT_TRUE(module->Stop()) << row;
    EXPECT_EQ(controls.unbindCalls, works && c.parserBinds ? 1 : 0) << row;
    EXPECT_FALSE(dwl::IsInitialized()) << row;
    EXPECT_FALSE(host::SharedExpatBound()) << row;
    EXPECT_TRUE(host::RegisteredImplementations(kPluginID).empty()) << row;
  }
}

TEST_F(PlugInModuleTest, OneExportOnePlugInObjectAndTheModuleAsResourceFile) {
  auto module = OpenModule();
  ASSERT_TRUE(module);
  void* handle = ::dlopen(kModulePath, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  auto getPlugIn = reinterpret_cast<GetPlugInProc>(::dlsym(handle, "GetPlugIn"));
  ASSERT_NE(getPlugIn, nullptr);
  EXPECT_EQ(getPlugIn(), module->GetPlugIn());
  EXPECT_EQ(getPlugIn(), getPlugIn());
  ::dlclose(handle);
  EXPECT_EQ(module->GetPlugIn()->GetResourceFile(), FVFile::FromUTF8(kModulePath));
  EXPECT_TRUE(host::AssertLog::Records().empty());

  std::string symbols;
  ASSERT_EQ(testsupport::RunCommand(std::string("nm -D --defined-only ") + kModulePath, &symbols), 0);
  std::set<std::string> functions;
  std::istringstream lines(symbols);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name && (type == "T" || type == "W" || type == "i")) {
      functions.insert(name);
    }
  }
  EXPECT_EQ(functions, std::set<std::string>{"GetPlugIn"}) << symbols;
}

// A module whose objects are all gone is unmapped, started or not, so the
// next Open maps it afresh with its static objects built again.
TEST_F(PlugInModuleTest, ClosedModuleIsUnmappedWhetherStartedOrNot) {
  for (const bool start : {false, true}) {
    {
      auto module = OpenModule();
      ASSERT_TRUE(module) << start;
      if (start) {
        ASSERT_TRUE(module->Start(kPluginID, zeb::BossDeclarations()));
      }
    }
    void* still = ::dlopen(kModulePath, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr) << "started: " << start;
    if (still) ::dlclose(still);
    EXPECT_TRUE(host::AssertLog::Records().empty()) << start;
  }
}

// An object of the module that outlives Stop keeps its records; once it is
// gone and the module closed, no record may lead into the unmapped code.
TEST_F(PlugInModuleTest, NoRecordOutlivesTheModuleCode) {
  constexpr ClassID kMailBoss = 0x7E57A001;
  host::DeclareClass({kMailBoss, false, {{IID_IMAILSERVICE, kMailServiceImpl}}});
  {
    auto module = OpenModule();
    ASSERT_TRUE(module);
    ASSERT_TRUE(module->Start(kPluginID, zeb::BossDeclarations()));
    host::QPtr<IQzUnknown> service(CreateObject(kMailBoss, IID_IMAILSERVICE));
    ASSERT_TRUE(service);
    EXPECT_TRUE(module->Stop());
    EXPECT_TRUE(host::FindImplementation(kMailServiceImpl)) << "its object still lives";
  }
  EXPECT_FALSE(host::FindImplementation(kMailServiceImpl));
  EXPECT_EQ(CreateObject(kMailBoss, IID_IMAILSERVICE), nullptr);
}

TEST_F(PlugInModuleTest, SdkDefaultsAndReportsOfAMissingSession) {
  auto module = OpenModule();
  ASSERT_TRUE(module);
  IPlugIn* plugIn = module->GetPlugIn();
  EXPECT_FALSE(plugIn->Op3());
  EXPECT_TRUE(plugIn->Op4());
  plugIn->Op5();

  EXPECT_TRUE(plugIn->Load(nullptr));
  plugIn->LoadFactories(kPluginID, nullptr);
  EXPECT_EQ(host::AssertLog::Messages(),
            (std::vector<std::string>{"PlugIn::Load - theSession != nil",
                                      "PlugIn::LoadFactories - theSession != nil"}));
  const auto records = host::AssertLog::Records();
  EXPECT_EQ(records[1].sourceFile, "source/public/libs/publiclib/plugins/PlugIn");
  EXPECT_EQ(records[1].line, 77);

  // Without a session there is no registry to take: reported, and no crash.
  host::AssertLog::Clear();
  host::EndSession();
  plugIn->LoadFactories(kPluginID, nullptr);
  EXPECT_TRUE(host::AssertLog::Contains("PlugIn::LoadFactories - registry != nil"));
  EXPECT_TRUE(plugIn->Unload());
  ASSERT_TRUE(host::StartSession());
}

}  // namespace
