// Feeds arbitrary bytes to the manifest reader. Whatever reads must write
// back into a manifest that reads again, and a second round trip must give
// the same bytes as the first: the writer's output is stable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/zeblib/MemoryStreams.h"
#include "zeblib/JobBagImpl.h"
#include "zeblib/Manifest.h"

namespace {

// The manifest that `bytes` reads as, written again; false when it does not read.
bool RoundTrip(const std::string& bytes, std::string* written) {
  auto input = zeblib::MakeSmart<testsupport::MemoryInputStream>(bytes);
  zeblib::SmartPtr<zeblib::JobBagImpl> jobBag = zeblib::JobBagImpl::FromManifestStream(input.Get());
  if (!jobBag) return false;
  // Touch every asset the way callers do, with no storage to reach.
  vendra::tqs::TqString asset;
  for (uint32_t i = 0; jobBag->GetAsset(i, nullptr, &asset, nullptr); ++i) {
    zeblib::URI uri;
    static_cast<void>(jobBag->ResolveAssetURI(asset, &uri, nullptr));  // refusing is fine, crashing is not
    jobBag->FindAssetByReference(asset, nullptr);
  }
  auto output = zeblib::MakeSmart<testsupport::MemoryOutputStream>();
  if (zeblib::WriteManifest(jobBag.Get(), output.Get()).Failed()) return false;
  *written = output->Data();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string first;
  if (!RoundTrip(std::string(reinterpret_cast<const char*>(data), size), &first)) return 0;
  std::string second;
  std::string third;
  if (!RoundTrip(first, &second) || !RoundTrip(second, &third) || second != third) std::abort();
  return 0;
}
