// jobbag_example: the job-bag library's main road, in one run.
//
//   jobbag_example [FOLDER]
//
// Makes a job bag from the files of FOLDER (or from a small built-in sample),
// exports it as a folder, packages it as one UCF file, explodes that into a
// new folder for editing, adds an asset that lives outside the job bag, and
// packages the edited copy again, collecting the outside asset into it. It
// prints each step and where every file went. Everything it writes goes into
// a new folder below $TMPDIR (or /tmp), named on the first line it prints.
//
// It uses only the library's public interfaces: JobBag, JobBagExporter,
// JobBagCacheManager, JobBagPackage and URI.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqPath.h"
#include "platform/tqs/TqString.h"
#include "zeblib/JobBag.h"
#include "zeblib/JobBagCacheManager.h"
#include "zeblib/JobBagExporter.h"
#include "zeblib/JobBagPackage.h"
#include "zeblib/PackageOptions.h"
#include "zeblib/URI.h"

namespace {

namespace fs = std::filesystem;
using vendra::tqs::TqFile;
using vendra::tqs::TqPath;
using vendra::tqs::TqString;
using zeblib::JobBag;
using zeblib::JobBagCacheManager;
using zeblib::Result;
using zeblib::SmartPtr;
using zeblib::URI;

// The media type job bags are packaged with.
constexpr char kMediaType[] = "application/vnd.vendra.folvane-fvml-package";

// Stops the run with a message; every step's failure ends up here.
[[noreturn]] void Fail(const std::string& what, Result result = zeblib::kResultFailed) {
  std::fprintf(stderr, "jobbag_example: %s failed: %s (%u)\n", what.c_str(), result.Name(), result.Code());
  std::exit(1);
}

void Check(Result result, const std::string& what) {
  if (result.Failed()) Fail(what, result);
}

TqFile FileOf(const fs::path& path) { return TqFile(vendra::tqs::UTF8ToTqString(path.string())); }

URI URIOf(const fs::path& path) {
  URI uri;
  if (!URI::FromFile(FileOf(path), uri)) Fail("making a URI of " + path.string());
  return uri;
}

std::string Text(const TqString& text) { return vendra::tqs::ToUTF8(text); }
std::string Text(const TqPath& path) { return Text(path.GetPath(vendra::tqs::kTqPathSlash)); }

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A few files of the kinds a job bag gathers.
fs::path WriteSample(const fs::path& folder) {
  WriteBytes(folder / "layout.fvml", "<?xml version=\"1.0\"?>\n<layout pages=\"2\"/>\n");
  WriteBytes(folder / "images" / "logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n");
  WriteBytes(folder / "images" / "photo.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(3000, '\x42'));
  WriteBytes(folder / "text" / "story.txt", "Once upon a time, a job bag went to the printer.\n");
  return folder;
}

// The regular files below `folder`, as sorted "/"-separated relative paths.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && !entry.is_symlink()) {
      files.push_back(entry.path().lexically_relative(folder).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Step 1: a new job bag folder whose assets are the source's files, under "assets/".
fs::path Export(const fs::path& source, const fs::path& folder) {
  std::printf("\n1. Export the files of %s as a job bag folder\n", source.c_str());
  SmartPtr<zeblib::JobBagExporter> exporter = zeblib::JobBagExporter::Create();
  if (!exporter) Fail("making an exporter");
  fs::create_directories(folder);
  Check(exporter->Begin(URIOf(folder / "Manifest.fvjb"), zeblib::ExportOptions{}), "beginning the export");
  int number = 0;
  for (const std::string& file : FilesBelow(source)) {
    const std::string entry = "assets/" + file;
    SmartPtr<zeblib::OutputStream> stream;
    Check(exporter->AddFile(vendra::tqs::UTF8ToTqString("asset-" + std::to_string(++number)),
                            TqPath(vendra::tqs::UTF8ToTqString(entry), vendra::tqs::kTqPathSlash), TqString(), true,
                            true, stream),
          "adding " + entry);
    const std::string bytes = ReadBytes(source / file);
    if (stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size()) Fail("writing " + entry);
    stream.Reset();  // finishes the entry
    std::printf("   %-28s -> %s\n", file.c_str(), (folder / entry).c_str());
  }
  Check(exporter->End(true), "ending the export");
  std::printf("   %-28s -> %s\n", "(the manifest)", (folder / "Manifest.fvjb").c_str());
  return folder;
}

SmartPtr<JobBag> Open(const fs::path& where) {
  SmartPtr<JobBag> bag = JobBag::Open(URIOf(where), 0);
  if (!bag || !bag->IsValid()) Fail("opening the job bag at " + where.string());
  return bag;
}

void Package(JobBag& bag, const fs::path& file, const zeblib::PackageOptions& options) {
  Check(JobBagCacheManager::GetInstance()->Package(&bag, URIOf(file), options, nullptr),
        "packaging into " + file.string());
}

// Every file entry of a job bag's package, depth first.
void ListEntries(zeblib::JobBagPackage& package, const TqPath& folder, std::vector<std::string>& out) {
  for (uint32_t i = 0; i < package.GetChildCount(folder); ++i) {
    TqPath entry = folder + package.GetChildName(i, folder);
    if (package.HasChildren(entry)) {
      ListEntries(package, entry, out);
    } else {
      out.push_back(Text(entry));
    }
  }
}

void PrintPackage(const fs::path& file) {
  SmartPtr<JobBag> bag = Open(file);
  SmartPtr<zeblib::JobBagPackage> package = bag->GetPackage();
  if (!package) Fail("reading the package " + file.string());
  std::vector<std::string> entries;
  ListEntries(*package, TqPath(), entries);
  std::printf("   %s (%s, %ju bytes) holds:\n", file.c_str(), package->IsUcf() ? "one UCF file" : "a folder",
              static_cast<uintmax_t>(fs::file_size(file)));
  for (const std::string& entry : entries) std::printf("     %s\n", entry.c_str());
  std::printf("   its assets:\n");
  for (uint32_t i = 0; i < bag->GetAssetCount(); ++i) {
    TqString id;
    TqString asset;
    bag->GetAsset(i, &id, &asset, nullptr);
    std::printf("     %-10s %s\n", Text(id).c_str(), Text(asset).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && !fs::is_directory(argv[1]))) {
    std::fprintf(stderr, "usage: %s [FOLDER]\n", argv[0]);
    return 2;
  }
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/jobbag-example-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) Fail("making a work folder");
  const fs::path work = pattern;
  // The cache of open job bags lives in the user's application-data folder;
  // this run keeps its own, so that it leaves the user's cache alone.
  setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
  std::printf("Working in %s\n", work.c_str());

  const fs::path source = argc == 2 ? fs::absolute(argv[1]) : WriteSample(work / "sample");
  const fs::path exported = Export(source, work / "exported");

  std::printf("\n2. Package the job bag folder as one UCF file\n");
  SmartPtr<JobBag> folderBag = Open(exported);
  zeblib::PackageOptions packOptions;
  packOptions.ucf = true;
  packOptions.mimeType = kMediaType;
  const fs::path ucf = work / "job.ucf";
  Package(*folderBag, ucf, packOptions);
  PrintPackage(ucf);

  std::printf("\n3. Explode the UCF file into a folder for editing\n");
  SmartPtr<JobBag> ucfBag = Open(ucf);
  const fs::path edit = work / "edit";
  SmartPtr<JobBag> edited;
  Check(JobBagCacheManager::GetInstance()->ExplodeForEdit(ucfBag.Get(), FileOf(edit), &edited, nullptr, nullptr,
                                                          true),
        "exploding " + ucf.string());
  if (!edited) Fail("opening the exploded copy");
  for (const std::string& file : FilesBelow(edit)) std::printf("   %-28s -> %s\n", file.c_str(), (edit / file).c_str());
  std::printf("   the cache of open job bags now pairs %s with %s\n", ucf.c_str(), edit.c_str());

  std::printf("\n4. Edit: add an asset that lives outside the job bag\n");
  const fs::path outside = work / "elsewhere" / "credits.txt";
  WriteBytes(outside, "Photos: the example's own.\n");
  Check(edited->AddAsset("credits", TqString(URIOf(outside).ToString()), false, TqString(), nullptr),
        "adding the outside asset");
  std::printf("   asset \"credits\" -> %s (outside the job bag)\n", URIOf(outside).ToString().c_str());

  std::printf("\n5. Package the edited copy again, collecting outside assets, and forget the copy\n");
  zeblib::PackageOptions againOptions = packOptions;
  againOptions.collectExternalAssets = true;
  againOptions.forgetOpenJobBag = true;
  againOptions.deleteLocalFolder = true;
  const fs::path edited_ucf = work / "job-edited.ucf";
  Package(*edited, edited_ucf, againOptions);
  edited.Reset();
  PrintPackage(edited_ucf);
  std::printf("   the edit folder %s\n", fs::exists(edit) ? "is still there" : "was deleted, and the cache forgot it");

  JobBagCacheManager::DestroyInstance();
  std::printf("\nDone. Everything is in %s\n", work.c_str());
  return 0;
}
