/*
 * Ties the plug-in's lifetime to the host's calls and to the loading of the module. Attaching the
 * module records its own file as the resource file; the host then fetches the static plug-in
 * object and drives it through load and unload. Calls that do real work run inside one guard,
 * which turns an exception into a report and a fixed answer.
 */
#include "source/components/zeb/ZEBPlugIn.h"

#include <dlfcn.h>

#include <exception>

#include "platform/host/Assert.h"
#include "platform/host/SharedLibraries.h"
#include "source/components/zeb/ZEBAssert.h"
#include "source/components/zeb/ZEBRegistration.h"
#include "source/public/libs/publiclib/files/WResourceAccess.h"
#include "zeblib/JobBagCacheManager.h"

namespace {

constexpr char kSource[] = "components/zeb/ZEBPlugIn";
constexpr int kAddressProcLine = 84;

// Constant initialisation makes the object ready before any constructor code in the module runs,
// so its address can be given out at any time.
constinit ZEBPlugIn gPlugIn;

// Step 1 of Unload. The job-bag cache singleton is destroyed here, and only here.
void DestroyJobBagCache() { zeblib::JobBagCacheManager::DestroyInstance(); }

// The boundary with the host: a failure inside is reported, never thrown.
template <class Step, class Answer>
Answer Guarded(const char* what, Answer failed, Step step) {
  // Runs the step and answers with its result, or with failed after an exception. Unload passes
  // true as failed, so the host hears success even when a step threw.
  try {
    return step();
  } catch (const std::exception& e) {
    zeb::ReportAssertion(e.what(), __FILE__, __LINE__);
  } catch (...) {
    zeb::ReportAssertion(what, __FILE__, __LINE__);
  }
  return failed;
}

}  // namespace

bool ZEBPlugIn::Load(ISession* theSession) {
  return Guarded("ZEBPlugIn::Load failed", false, [&] {
    fSharedParserBound = kFalse;
    if (!PlugIn::Load(theSession)) return false;
    SharedLibAddressProc addressProc = HxUser::Instance()->GetSharedLibAddressProc();
    if (!addressProc) ASSERT_FUNC("getAddrProc != nil", kSource, kAddressProcLine);
    if (!dwl::Init(addressProc)) return false;
    void* handle = nullptr;
    // Here a nonzero result means bound, unlike the zero-for-success habit of many C calls.
    if (Kro8SharedExpat::Bind(addressProc, zeb::kSharedParserVersion, &handle) != 0) {
      fSharedParserBound = kTrue;
    }
    return true;
  });
}

bool ZEBPlugIn::Unload() {
  return Guarded("ZEBPlugIn::Unload failed", true, [&] {
    // The cache goes first, while the parser and the library binding are still there; these two
    // then go in the reverse of the order in which Load made them.
    DestroyJobBagCache();
    if (fSharedParserBound) {
      Kro8SharedExpat::Unbind();
      fSharedParserBound = kFalse;
    }
    // Load can return before the binding is made, so it is ended only if it exists.
    if (dwl::IsInitialized()) dwl::Terminate();
    PlugIn::Unload();
    return true;
  });
}

FVFile ZEBPlugIn::GetResourceFile() {
  return Guarded("ZEBPlugIn::GetResourceFile failed", FVFile(), [&] { return PlugIn::GetResourceFile(); });
}

void ZEBPlugIn::LoadFactories(PluginID id, ISession* theSession) {
  Guarded("ZEBPlugIn::LoadFactories failed", 0, [&] {
    PlugIn::LoadFactories(id, theSession);
    return 0;
  });
}

ZEBPlugIn& zeb::ThePlugIn() { return gPlugIn; }

int ZEBModuleEntry(uint32_t reason, const FVFile& modulePath) {
  if (reason != zeb::kProcessAttach) return 1;
  return Guarded("ZEBModuleEntry failed", 1, [&] {
    zeb::ReferenceRegistrations();
    WBaseResourceAccess::SetResourceFile(modulePath);
    return 1;
  });
}

extern "C" IPlugIn* GetPlugIn() { return &gPlugIn; }

namespace {

// The platform's calls into the module: its own path comes from the loader.
__attribute__((constructor)) void ZEBModuleAttach() {
  // Any address inside the module would do: dladdr finds the loaded file that contains it. When it
  // finds none, an empty FVFile is passed on.
  Dl_info info{};
  const bool found = ::dladdr(reinterpret_cast<void*>(&ZEBModuleEntry), &info) != 0 && info.dli_fname;
  ZEBModuleEntry(zeb::kProcessAttach, found ? FVFile::FromUTF8(info.dli_fname) : FVFile());
}

__attribute__((destructor)) void ZEBModuleDetach() { ZEBModuleEntry(zeb::kProcessDetach, FVFile()); }

}  // namespace
