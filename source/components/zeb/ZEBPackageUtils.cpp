/*
 * Answers the package utilities service by forwarding to the zeb package functions, the job-bag
 * manager and the library, converting host URIs where the library needs its own type. The class
 * keeps no state, so its calls need no order among themselves. Job-bag calls look the manager up
 * through the current session each time and give null when there is no session or manager. Stream
 * copying is done here, in blocks, between two streams that stay open for the caller.
 */
#include "source/components/zeb/ZEBPackageUtils.h"

#include <vector>

#include "platform/host/Session.h"
#include "platform/host/StreamUtil.h"
#include "source/components/zeb/IJobBag.h"
#include "source/components/zeb/IJobBagManager.h"
#include "source/components/zeb/ZEBConversions.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBPackagers.h"
#include "source/components/zeb/ZEBRegistration.h"
#include "zeblib/JobBagCacheManager.h"
#include "zeblib/PackageUtils.h"

namespace zeb {
namespace {

constexpr uint32_t kAnyType = FourCC("????");
constexpr int32_t kCopyBlock = 1024;

}  // namespace

IQzStream* OpenFileStream(const URI& uri, uint32_t mode) {
  FVFile file;
  if (!URIToFile(uri, file)) return nullptr;
  // The write bit alone decides: modes 2 and 3 both open for writing, modes 0 and 1 for reading.
  // The whole mode is still passed on to the host call.
  if (mode & kFileStreamWrite) return StreamUtil::CreateFileStreamWrite(file, mode, kAnyType, kAnyType);
  return StreamUtil::CreateFileStreamRead(file, mode, kAnyType, kAnyType);
}

}  // namespace zeb

ZEBSmartPtr<zeb::PackageAccess> ZEBPackageUtils::OpenPackage(const URI& uri, bool16 create, const char* mediaType) {
  return zeb::OpenPackageAccessForURI(uri, create, mediaType);
}

ZEBSmartPtr<zeb::PackageAccess> ZEBPackageUtils::OpenPackageFile(const FVFile& file) {
  return zeb::OpenPackageAccessForFile(file);
}

ZEBSmartPtr<zeb::PackageAccess> ZEBPackageUtils::CreatePackageWriter(IQzStream* stream, const char* mediaType) {
  return zeb::CreatePackageWriterAccessForStream(stream, mediaType);
}

IJobBag* ZEBPackageUtils::OpenJobBag(const URI& uri, bool16 fromCache, bool16 manifestFile) {
  host::QPtr<IJobBagManager> manager(GetJobBagManager());
  if (!manager) return nullptr;
  // The flags work in opposite senses, since manifestFile clears an option. With both false only
  // kJobBagURINamesPackage is set; with both true only kJobBagOpenFromCache is.
  const int32_t options =
      (fromCache ? kJobBagOpenFromCache : 0) | (manifestFile ? 0 : kJobBagURINamesPackage);
  return manager->OpenJobBag(uri, options);
}

IJobBag* ZEBPackageUtils::CreateJobBag(const URI& uri, bool16 withPackage) {
  host::QPtr<IJobBagManager> manager(GetJobBagManager());
  return manager ? manager->CreateJobBag(uri, withPackage) : nullptr;
}

IJobBag* ZEBPackageUtils::CreatePackagedJobBag(const URI& uri) {
  host::QPtr<IJobBagManager> manager(GetJobBagManager());
  return manager ? manager->CreatePackagedJobBag(uri) : nullptr;
}

bool16 ZEBPackageUtils::IsJobBagOpenForEdit(const URI& uri) {
  zeblib::JobBagCacheManager* cache = zeblib::JobBagCacheManager::GetInstance();
  zeblib::URI package;
  // The whole && chain is the condition, so a missing cache, a URI that does not convert and a
  // package that is not found all answer kFalse.
  return cache && zeb::ToLib(uri, package) && cache->FindOpenJobBag(package, nullptr) ? kTrue : kFalse;
}

std::unique_ptr<zeb::ImportStreamProvider> ZEBPackageUtils::CreateURIStreamProvider(const std::vector<URI>& uris) {
  return zeb::CreateURIStreamProvider(uris);
}

std::unique_ptr<zeb::ImportStreamProvider> ZEBPackageUtils::CreatePackageStreamProvider(const URI& uri) {
  return zeb::CreatePackageStreamProvider(OpenPackage(uri, kFalse, ""));
}

std::unique_ptr<zeb::ImportStreamProvider> ZEBPackageUtils::CreateStreamProvider(IQzStream* stream) {
  if (!stream) return nullptr;
  // Trying to open the stream as a package is the test. A null result is no error here: the stream
  // itself then becomes the one item provided.
  if (ZEBSmartPtr<zeb::PackageAccess> package = zeb::OpenPackageAccessForStream(stream)) {
    return zeb::CreatePackageStreamProvider(package);
  }
  return zeb::CreateSingleStreamProvider(stream);
}

FVPath& ZEBPackageUtils::GetManifestPath(FVPath& out) {
  out = FVPath(zeblib::GetDefaultManifestPath());
  return out;
}

IJobBagManager* ZEBPackageUtils::GetJobBagManager() {
  ISession* session = GetExecutionContextSession();
  return session ? static_cast<IJobBagManager*>(session->QueryInterface(IID_IJOBBAGMANAGER)) : nullptr;
}

// The zeb:: qualifier is needed: the bare name would find this member and call itself without end.
IQzStream* ZEBPackageUtils::OpenFileStream(const URI& uri, uint32_t mode) { return zeb::OpenFileStream(uri, mode); }

uint64_t ZEBPackageUtils::GetModificationTime(const URI& uri) {
  zeblib::URI file;
  return zeb::ToLib(uri, file) ? zeblib::GetFileModificationTime(file) : 0;
}

// Copies from the current positions, without seeking or closing. A source of 2500 bytes goes over
// as 1024, 1024 and 452, and the next read of 0 ends the loop. A short write fails at once and
// leaves the earlier blocks in the destination.
bool16 ZEBPackageUtils::CopyStream(IQzStream* source, IQzStream* destination) {
  if (!source || !destination || !source->IsReading() || !destination->IsWriting()) return kFalse;
  std::vector<uint8_t> block(zeb::kCopyBlock);
  while (true) {
    const int32_t read = source->XferByte(block.data(), zeb::kCopyBlock);
    if (read <= 0) break;
    if (destination->XferByte(block.data(), read) < read) return kFalse;
  }
  // A read that failed ends the loop as the end of the data does.
  return source->GetStreamState() == kStreamStateFailure ? kFalse : kTrue;
}

ZEBSmartPtr<IZEBPackageUtils::Exporter>& ZEBPackageUtils::CreateExporter(ZEBSmartPtr<Exporter>& out) {
  out = zeb::CreateExporter();
  return out;
}

ZEB_REGISTER_IMPLEMENTATION(ZEBPackageUtils, kZEBPackageUtilsImpl);
