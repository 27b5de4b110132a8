// The job-bag library's packaging and explode as the host calls them, for
// the benchmarks that time them or set something against them: open the
// folder or package, then package or explode it. Each aborts on failure,
// since a benchmark of a failed run would time nothing.
//
// Header only, so that each benchmark stays one file pair with its .cmake.
#ifndef BENCH_LIBRARYJOBBAGS_H_
#define BENCH_LIBRARYJOBBAGS_H_

#include <cstdlib>
#include <filesystem>

#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqString.h"
#include "zeblib/JobBag.h"
#include "zeblib/JobBagCacheManager.h"
#include "zeblib/PackageOptions.h"
#include "zeblib/URI.h"

namespace bench {

inline vendra::tqs::TqFile FileOf(const std::filesystem::path& path) {
  return vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString(path.string()));
}

inline zeblib::URI URIOf(const std::filesystem::path& path) {
  zeblib::URI uri;
  if (!zeblib::URI::FromFile(FileOf(path), uri)) abort();
  return uri;
}

// The job bag of the folder as one UCF file.
inline void PackageJobBag(const std::filesystem::path& folder, const std::filesystem::path& package) {
  zeblib::SmartPtr<zeblib::JobBag> bag = zeblib::JobBag::Open(URIOf(folder), 0);
  zeblib::PackageOptions options;
  options.ucf = true;
  options.mimeType = "application/x-bench";
  if (!bag || zeblib::JobBagCacheManager::GetInstance()->Package(bag.Get(), URIOf(package), options, nullptr).Failed()) {
    abort();
  }
}

// The package exploded for editing into `dest`, not registered.
inline void ExplodeJobBag(const std::filesystem::path& package, const std::filesystem::path& dest) {
  zeblib::SmartPtr<zeblib::JobBag> bag = zeblib::JobBag::Open(URIOf(package), 0);
  if (!bag || zeblib::JobBagCacheManager::GetInstance()
                  ->ExplodeForEdit(bag.Get(), FileOf(dest), nullptr, nullptr, nullptr, false)
                  .Failed()) {
    abort();
  }
}

}  // namespace bench

#endif  // BENCH_LIBRARYJOBBAGS_H_
