// peer_driver: the library's explode, packaging and listing as one command
// each, so that compare_peers.py can time them with /usr/bin/time beside
// other archivers. It also writes the corpora.
//
//   peer_driver corpus small COUNT FOLDER   a job-bag folder of COUNT small files
//   peer_driver corpus jobbag FOLDER        the 2,018-file job-bag folder
//   peer_driver package FOLDER FILE         packages a job-bag folder as UCF
//   peer_driver explode FILE FOLDER         explodes a package into a folder
//   peer_driver list FILE                   walks the job bag's tree of names
//   peer_driver list-ucf FILE               lists through the UCF library
//
// Exit status 0 on success, 1 on failure, 2 on bad usage. The cache of open
// job bags goes below $TMPDIR, never into the user's.
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "bench/BenchSupport.h"
#include "pkg/IPackage.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqPath.h"
#include "platform/tqs/TqString.h"
#include "zeblib/JobBag.h"
#include "zeblib/JobBagCacheManager.h"
#include "zeblib/JobBagPackage.h"
#include "zeblib/PackageOptions.h"
#include "zeblib/URI.h"

namespace {

namespace fs = std::filesystem;
using zeblib::SmartPtr;

vendra::tqs::TqFile FileOf(const std::string& path) {
  return vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString(fs::absolute(path).string()));
}

bool URIOf(const std::string& path, zeblib::URI& uri) { return zeblib::URI::FromFile(FileOf(path), uri); }

int Package(const std::string& folder, const std::string& file) {
  zeblib::URI from, to;
  if (!URIOf(folder, from) || !URIOf(file, to)) return 1;
  SmartPtr<zeblib::JobBag> bag = zeblib::JobBag::Open(from, 0);
  zeblib::PackageOptions options;
  options.ucf = true;
  options.mimeType = "application/x-bench";
  return bag && zeblib::JobBagCacheManager::GetInstance()->Package(bag.Get(), to, options, nullptr).IsOk() ? 0 : 1;
}

int Explode(const std::string& file, const std::string& folder) {
  zeblib::URI from;
  if (!URIOf(file, from)) return 1;
  SmartPtr<zeblib::JobBag> bag = zeblib::JobBag::Open(from, 0);
  return bag && zeblib::JobBagCacheManager::GetInstance()
                    ->ExplodeForEdit(bag.Get(), FileOf(folder), nullptr, nullptr, nullptr, false)
                    .IsOk()
             ? 0
             : 1;
}

size_t Walk(zeblib::JobBagPackage& package, const vendra::tqs::TqPath& folder) {
  size_t listed = 0;
  const uint32_t count = package.GetChildCount(folder);
  for (uint32_t i = 0; i < count; ++i) {
    vendra::tqs::TqPath entry = folder + package.GetChildName(i, folder);
    listed += package.HasChildren(entry) ? Walk(package, entry) : 1;
  }
  return listed;
}

int List(const std::string& file) {
  zeblib::URI from;
  if (!URIOf(file, from)) return 1;
  SmartPtr<zeblib::JobBag> bag = zeblib::JobBag::Open(from, 0);
  SmartPtr<zeblib::JobBagPackage> package = bag ? bag->GetPackage() : nullptr;
  if (!package) return 1;
  std::printf("%zu\n", Walk(*package, vendra::tqs::TqPath()));
  return 0;
}

int ListUcf(const std::string& file) {
  try {
    auto package = pkg::zip::ZipPackageFactory::GetInstance()->OpenPackage(file, pkg::kPkgOpenRead);
    size_t listed = 0;
    for (auto it = package->GetEntryIterator(nullptr, ""); it->IsValid(); it->Next()) {
      if (!it->GetEntry()->GetName().empty()) ++listed;
    }
    std::printf("%zu\n", listed);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "peer_driver: %s\n", e.what());
    return 1;
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: peer_driver corpus small COUNT FOLDER | corpus jobbag FOLDER |\n"
               "       package FOLDER FILE | explode FILE FOLDER | list FILE | list-ucf FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "corpus" && argc == 5 && std::string(argv[2]) == "small") {
    bench::WriteJobBagFolder(argv[4], bench::SmallFiles(atoi(argv[3])));
    return 0;
  }
  if (command == "corpus" && argc == 4 && std::string(argv[2]) == "jobbag") {
    bench::WriteJobBagFolder(argv[3], bench::JobBagFiles());
    return 0;
  }
  // The cache of open job bags lives in the application-data folder.
  const char* tmp = getenv("TMPDIR");
  setenv("XDG_DATA_HOME", (fs::path(tmp && *tmp ? tmp : "/tmp") / "peer-driver-data").c_str(), 1);
  if (command == "package" && argc == 4) return Package(argv[2], argv[3]);
  if (command == "explode" && argc == 4) return Explode(argv[2], argv[3]);
  if (command == "list" && argc == 3) return List(argv[2]);
  if (command == "list-ucf" && argc == 3) return ListUcf(argv[2]);
  return Usage();
}
