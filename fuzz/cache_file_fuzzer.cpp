// Feeds arbitrary bytes to the cache of open job bags as its file, then
// rewrites the file through the cache and reads it back: whatever the cache
// listed from the bytes must survive its own write unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "zeblib/JobBagCacheManagerImpl.h"

namespace {

std::string ScratchFile() { return (fuzzsupport::ScratchFolder() / "OpenJobBags.xml").string(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using zeblib::JobBagCacheManagerImpl;
  const std::string path = ScratchFile();
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) abort();
  if (size > 0 && fwrite(data, 1, size, file) != size) abort();
  fclose(file);

  vendra::tqs::TqFile cacheFile{vendra::tqs::UTF8ToTqString(path)};
  JobBagCacheManagerImpl cache(cacheFile);
  uint32_t open = cache.GetOpenJobBagCount();
  uint32_t packaged = cache.GetPackagedJobBagCount();
  zeblib::URI package;
  vendra::tqs::TqFile local;
  for (uint32_t i = 0; i < open; ++i) cache.GetOpenJobBag(i, package, local);

  // A new entry forces a rewrite of everything listed.
  if (cache.AddPackagedJobBag(vendra::tqs::TqFile(vendra::tqs::TqString("/fuzz/added"))).Failed()) {
    unlink(path.c_str());
    return 0;
  }
  JobBagCacheManagerImpl reread(cacheFile);
  if (reread.GetOpenJobBagCount() != cache.GetOpenJobBagCount()) abort();
  if (reread.GetPackagedJobBagCount() != cache.GetPackagedJobBagCount()) abort();
  for (uint32_t i = 0; i < open; ++i) {
    zeblib::URI a, b;
    vendra::tqs::TqFile la, lb;
    cache.GetOpenJobBag(i, a, la);
    reread.GetOpenJobBag(i, b, lb);
    if (a.ToString() != b.ToString() || la != lb) abort();
  }
  for (uint32_t i = 0; i <= packaged; ++i) {
    vendra::tqs::TqFile la, lb;
    cache.GetPackagedJobBag(i, la);
    reread.GetPackagedJobBag(i, lb);
    if (la != lb) abort();
  }
  unlink(path.c_str());
  return 0;
}
