// Makes a job bag of the files in FOLDER (writing its manifest there) and
// packages it as one UCF file, using the libraries as a project of its own would.
//   consumer FOLDER OUT.ucf
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqString.h"
#include "zeblib/JobBag.h"
#include "zeblib/JobBagCacheManager.h"
#include "zeblib/PackageOptions.h"
#include "zeblib/URI.h"

namespace fs = std::filesystem;
using vendra::tqs::TqString;
using vendra::tqs::UTF8ToTqString;

// Makes the path absolute first, so a relative argument is taken from the current folder. A
// failure ends the program with status 1, so callers need not check the URI.
zeblib::URI FileURI(const fs::path& path) {
  zeblib::URI uri;
  if (!zeblib::URI::FromFile(vendra::tqs::TqFile(UTF8ToTqString(fs::absolute(path).string())), uri)) {
    std::fprintf(stderr, "consumer: no URI for %s\n", path.c_str());
    std::exit(1);
  }
  return uri;
}

// Exit status 2 means wrong usage, 1 a failure to make the bag, add an asset or package it.
int main(int argc, char** argv) {
  if (argc != 3) return std::fprintf(stderr, "usage: consumer FOLDER OUT.ucf\n"), 2;
  const fs::path folder = argv[1];
  zeblib::SmartPtr<zeblib::JobBag> bag = zeblib::JobBag::Create(FileURI(folder / "Manifest.fvjb"), 0);
  if (!bag) return std::fprintf(stderr, "consumer: cannot make a job bag in %s\n", argv[1]), 1;
  int count = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    // The relative path with forward slashes becomes the asset's name: FOLDER/a/b.txt gives
    // a/b.txt.
    const std::string name = entry.path().lexically_relative(folder).generic_string();
    // is_regular_file follows links, so links need their own test. Only the manifest at the top is
    // skipped; sub/Manifest.fvjb would be added as an asset.
    if (entry.is_symlink() || !entry.is_regular_file() || name == "Manifest.fvjb") continue;
    // Counting before the call starts the identifiers at asset-1; which file gets which number
    // depends on the iterator's unspecified order.
    zeblib::Result added = bag->AddAsset(UTF8ToTqString("asset-" + std::to_string(++count)),
                                         UTF8ToTqString(name), false, TqString(), nullptr);
    if (added.Failed()) return std::fprintf(stderr, "consumer: adding %s: %s\n", name.c_str(), added.Name()), 1;
  }
  zeblib::PackageOptions options;
  options.ucf = true;
  options.mimeType = UTF8ToTqString("application/x-jobbags-consumer");
  zeblib::Result packaged =
      zeblib::JobBagCacheManager::GetInstance()->Package(bag.Get(), FileURI(argv[2]), options, nullptr);
  std::printf("consumer: a job bag of %d files packaged into %s: %s\n", count, argv[2], packaged.Name());
  return packaged.Failed() ? 1 : 0;
}
