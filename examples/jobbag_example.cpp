// jobbag_example: the job-bag library's main road, in one run.
//
//   jobbag_example [FOLDER]
//   jobbag_example --help
//
// Makes a job bag from the files of FOLDER (or from a small built-in sample),
// exports it as a folder, packages it as one UCF file, explodes that into a
// new folder for editing, adds an asset that lives outside the job bag, and
// packages the edited copy again, collecting the outside asset into it. It
// prints each step and where every file went. Everything it writes goes into
// a new folder below $TMPDIR (or /tmp), named on the first line it prints.
//
// Every regular file below FOLDER goes in, copied in blocks whatever its
// size. What a job bag cannot hold is skipped and listed, one line each:
// symbolic links (they could lead anywhere), FIFOs and other special files,
// and empty folders. A file that cannot be read, a name the job bag refuses
// (two names that differ only in case, say) or a full disk stops the run with
// the step, the file and the reason.
//
// Exit status: 0 when every step succeeded, 1 when one failed, 2 for a wrong
// call (an unknown option, a FOLDER that is missing or is no folder).
//
// It uses only the library's public interfaces: JobBag, JobBagExporter,
// JobBagCacheManager, JobBagPackage and URI.
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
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
// Files are copied through one buffer of this size, so memory stays flat.
constexpr size_t kBlockSize = 256 * 1024;

constexpr char kUsage[] =
    "usage: jobbag_example [FOLDER]\n"
    "\n"
    "Makes a job bag of the files below FOLDER (without FOLDER, of a small\n"
    "built-in sample), exports it as a folder, packages it as one UCF file,\n"
    "explodes that for editing, adds an outside asset and packages it again.\n"
    "Everything it writes goes into a new folder below $TMPDIR (or /tmp).\n"
    "Symbolic links, FIFOs, other special files and empty folders are skipped\n"
    "and listed. Exit status: 0 done, 1 a step failed, 2 a wrong call.\n";

// Words for what a Result says went wrong, for when the system gave no reason.
const char* ResultWords(Result result) {
  switch (result.Code()) {
    case 2: return "the library refused an argument";
    case 3: return "an entry or file is missing";
    case 4: return "a file or entry could not be opened";
    case 5: return "a read or write was cut short";
    case 6: return "a path did not resolve";
    case 7: return "no such asset";
    case 8: return "the asset identifier is in use";
    case 9: return "an update is already under way";
    case 10: return "no update is under way";
    case 11: return "stopped by the conflict resolver";
    default: return "the operation failed";
  }
}

// `text` with control characters written as escapes ("\n", "\x01"), so that
// a name holding a line break still prints as one line.
std::string Shown(const std::string& text) { return vendra::tqs::EscapeControlCharacters(text); }
std::string Shown(const fs::path& path) { return Shown(path.string()); }

// Stops the run: "jobbag_example: <step> <file>: <reason>".
[[noreturn]] void Fail(const std::string& what, const std::string& reason) {
  std::fflush(stdout);
  std::fprintf(stderr, "jobbag_example: %s: %s\n", Shown(what).c_str(), Shown(reason).c_str());
  std::exit(1);
}

// A library step failed. The system's reason, when the step left one that
// tells about the files written (a full disk, a file system that refuses
// writes); otherwise the Result's meaning. The Result's name follows in
// brackets.
[[noreturn]] void Fail(const std::string& what, Result result, int error) {
  std::string reason;
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
    case EROFS:
    case EACCES:
    case EPERM:
      reason = std::strerror(error);
      break;
    default:
      reason = ResultWords(result);
  }
  Fail(what, reason + " [" + result.Name() + "]");
}

// Runs one library step; a failure stops the run.
template <class Step>
void Run(const std::string& what, Step step) {
  errno = 0;
  Result result = step();
  int error = errno;
  if (result.Failed()) Fail(what, result, error);
}

TqString Utf8(const std::string& text) { return vendra::tqs::UTF8ToTqString(text); }
TqFile FileOf(const fs::path& path) { return TqFile(Utf8(path.string())); }

URI URIOf(const fs::path& path) {
  URI uri;
  if (!URI::FromFile(FileOf(path), uri)) Fail("making a URI of " + path.string(), "the path is not usable");
  return uri;
}

std::string Text(const TqString& text) { return vendra::tqs::ToUTF8(text); }

// `text` padded to a column of 28 characters (not bytes: names may be UTF-8).
std::string Column(const std::string& text) {
  size_t characters = 0;
  for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
  return characters >= 28 ? text : text + std::string(28 - characters, ' ');
}
std::string Text(const TqPath& path) { return Text(path.GetPath(vendra::tqs::kTqPathSlash)); }

void WriteText(const fs::path& path, const std::string& text) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) Fail("making the folder " + path.parent_path().string(), error.message());
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) Fail("writing " + path.string(), std::strerror(errno));
  bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  int write_error = errno;
  if (std::fclose(out) != 0 && written) {
    written = false;
    write_error = errno;
  }
  if (!written) Fail("writing " + path.string(), std::strerror(write_error));
}

// A few files of the kinds a job bag gathers.
fs::path WriteSample(const fs::path& folder) {
  WriteText(folder / "layout.fvml", "<?xml version=\"1.0\"?>\n<layout pages=\"2\"/>\n");
  WriteText(folder / "images" / "logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n");
  WriteText(folder / "images" / "photo.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(3000, '\x42'));
  WriteText(folder / "text" / "story.txt", "Once upon a time, a job bag went to the printer.\n");
  return folder;
}

// What the walk of the source folder found, in walk order: a file to copy,
// or something skipped with the reason.
struct SourceItem {
  std::string relative;  // "/"-separated, below the source folder
  fs::path path;
  std::string skipped;  // empty for a file that is copied
};

std::string SkipReason(fs::file_type type) {
  switch (type) {
    case fs::file_type::symlink: return "a symbolic link";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::block:
    case fs::file_type::character: return "a device";
    default: return "a special file";
  }
}

void Walk(const fs::path& folder, const std::string& prefix, std::vector<SourceItem>& out) {
  std::error_code error;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(*it);
  }
  if (error) Fail("1. reading the folder " + folder.string(), error.message());
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
  if (entries.empty() && !prefix.empty()) {
    out.push_back({prefix.substr(0, prefix.size() - 1), folder, "an empty folder (a job bag holds only files)"});
    return;
  }
  for (const fs::directory_entry& entry : entries) {
    const std::string relative = prefix + entry.path().filename().string();
    const fs::file_type type = entry.symlink_status(error).type();
    if (error) Fail("1. looking at " + entry.path().string(), error.message());
    if (type == fs::file_type::directory) {
      Walk(entry.path(), relative + "/", out);
    } else if (type == fs::file_type::regular) {
      out.push_back({relative, entry.path(), ""});
    } else {
      out.push_back({relative, entry.path(), SkipReason(type)});
    }
  }
}

// Entry names written so far, with ASCII letters folded, for telling the
// user which one a refused name clashes with.
class NamesSoFar {
 public:
  void Add(const std::string& entry) {
    for (size_t end = entry.find('/'); ; end = entry.find('/', end + 1)) {
      const std::string prefix = entry.substr(0, end);
      names_.emplace(Fold(prefix), prefix);
      if (end == std::string::npos) break;
    }
  }
  // The earlier name (or folder) that `entry` matches but for letter case.
  std::string ClashOf(const std::string& entry) const {
    for (size_t end = entry.find('/'); ; end = entry.find('/', end + 1)) {
      const std::string prefix = entry.substr(0, end);
      auto found = names_.find(Fold(prefix));
      if (found != names_.end() && (found->second != prefix || end == std::string::npos)) return found->second;
      if (end == std::string::npos) return "";
    }
  }

 private:
  static std::string Fold(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }
  std::map<std::string, std::string> names_;
};

// Streams one source file into its entry.
uintmax_t CopyFile(const SourceItem& file, zeblib::OutputStream& stream, const std::string& entry,
                   std::vector<char>& block) {
  std::FILE* in = std::fopen(file.path.c_str(), "rb");
  if (in == nullptr) Fail("1. reading " + file.path.string(), std::strerror(errno));
  uintmax_t total = 0;
  for (;;) {
    const size_t got = std::fread(block.data(), 1, block.size(), in);
    const int read_error = std::ferror(in) ? errno : 0;
    if (got > 0) {
      errno = 0;
      const uint32_t count = static_cast<uint32_t>(got);
      if (stream.Write(block.data(), count) != count) {
        const int write_error = errno;
        std::fclose(in);
        Fail("1. writing " + entry, zeblib::kResultIOError, write_error);
      }
      total += got;
    }
    if (read_error != 0) {
      std::fclose(in);
      Fail("1. reading " + file.path.string(), std::strerror(read_error));
    }
    if (got < block.size()) break;
  }
  std::fclose(in);
  return total;
}

// Step 1: a new job bag folder whose assets are the source's files, under "assets/".
fs::path Export(const fs::path& source, const fs::path& folder) {
  std::printf("\n1. Export the files of %s as a job bag folder\n", Shown(source).c_str());
  std::vector<SourceItem> items;
  Walk(source, "", items);
  SmartPtr<zeblib::JobBagExporter> exporter = zeblib::JobBagExporter::Create();
  if (!exporter) Fail("1. making an exporter", "out of memory");
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) Fail("1. making the folder " + folder.string(), error.message());
  Run("1. beginning the export into " + folder.string(),
      [&] { return exporter->Begin(URIOf(folder / "Manifest.fvjb"), zeblib::ExportOptions{}); });
  std::vector<char> block(kBlockSize);
  NamesSoFar names;
  int copied = 0;
  int skipped = 0;
  uintmax_t bytes = 0;
  for (const SourceItem& item : items) {
    if (!item.skipped.empty()) {
      std::printf("   skipped %s: %s\n", Shown(item.relative).c_str(), item.skipped.c_str());
      ++skipped;
      continue;
    }
    const std::string entry = "assets/" + item.relative;
    SmartPtr<zeblib::OutputStream> stream;
    errno = 0;
    Result added = exporter->AddFile(Utf8("asset-" + std::to_string(copied + 1)),
                                     TqPath(Utf8(entry), vendra::tqs::kTqPathSlash), TqString(), true, true, stream);
    if (added == zeblib::kResultInvalidArgument) {
      const std::string clash = names.ClashOf(entry);
      Fail("1. adding " + item.path.string(),
           (clash.empty() ? "the job bag cannot hold the name " + entry
                          : "the name " + entry + " differs only in case from " + clash +
                                ", which is in the job bag already (rename one of them)") +
               " [" + added.Name() + "]");
    }
    if (added.Failed()) Fail("1. adding " + item.path.string(), added, errno);
    names.Add(entry);
    bytes += CopyFile(item, *stream, entry, block);
    stream.Reset();  // finishes the entry
    ++copied;
    std::printf("   %s -> %s\n", Column(Shown(item.relative)).c_str(), Shown(folder / entry).c_str());
  }
  Run("1. writing the manifest into " + folder.string(), [&] { return exporter->End(true); });
  std::printf("   %s -> %s\n", Column("(the manifest)").c_str(), Shown(folder / "Manifest.fvjb").c_str());
  std::printf("   copied %d file%s (%ju bytes), skipped %d\n", copied, copied == 1 ? "" : "s", bytes, skipped);
  return folder;
}

SmartPtr<JobBag> Open(const std::string& step, const fs::path& where) {
  SmartPtr<JobBag> bag = JobBag::Open(URIOf(where), 0);
  if (!bag || !bag->IsValid()) Fail(step + " opening the job bag at " + where.string(), "it does not read as a job bag");
  return bag;
}

void Package(const std::string& step, JobBag& bag, const fs::path& file, const zeblib::PackageOptions& options) {
  Run(step + " packaging into " + file.string(),
      [&] { return JobBagCacheManager::GetInstance()->Package(&bag, URIOf(file), options, nullptr); });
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

void PrintPackage(const std::string& step, const fs::path& file) {
  SmartPtr<JobBag> bag = Open(step, file);
  SmartPtr<zeblib::JobBagPackage> package = bag->GetPackage();
  if (!package) Fail(step + " reading the package " + file.string(), "it has no package");
  std::vector<std::string> entries;
  ListEntries(*package, TqPath(), entries);
  std::error_code error;
  const uintmax_t size = fs::file_size(file, error);
  std::printf("   %s (%s, %ju bytes) holds:\n", Shown(file).c_str(), package->IsUcf() ? "one UCF file" : "a folder",
              error ? uintmax_t{0} : size);
  for (const std::string& entry : entries) std::printf("     %s\n", Shown(entry).c_str());
  std::printf("   its assets:\n");
  for (uint32_t i = 0; i < bag->GetAssetCount(); ++i) {
    TqString id;
    TqString asset;
    if (!bag->GetAsset(i, &id, &asset, nullptr)) continue;
    std::printf("     %-10s %s\n", Shown(Text(id)).c_str(), Shown(Text(asset)).c_str());
  }
}

// The regular files below `folder`, as sorted "/"-separated relative paths.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->symlink_status(error).type() == fs::file_type::regular) {
      files.push_back(it->path().lexically_relative(folder).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The source folder from the command line; exits 0 after --help and 2 for a wrong call.
fs::path SourceArgument(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    std::exit(0);
  }
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    if (argc == 2) std::fprintf(stderr, "jobbag_example: unknown option: %s\n", Shown(std::string(argv[1])).c_str());
    std::fputs(kUsage, stderr);
    std::exit(2);
  }
  if (argc < 2) return fs::path();
  std::error_code error;
  const fs::file_status status = fs::status(argv[1], error);
  if (status.type() == fs::file_type::not_found) {
    std::fprintf(stderr, "jobbag_example: no such folder: %s\n", Shown(std::string(argv[1])).c_str());
    std::exit(2);
  }
  if (error && status.type() == fs::file_type::none) {
    std::fprintf(stderr, "jobbag_example: cannot look at %s: %s\n", Shown(std::string(argv[1])).c_str(),
                 error.message().c_str());
    std::exit(2);
  }
  if (status.type() != fs::file_type::directory) {
    std::fprintf(stderr, "jobbag_example: not a folder: %s\n", Shown(std::string(argv[1])).c_str());
    std::exit(2);
  }
  return fs::absolute(argv[1]);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path given = SourceArgument(argc, argv);
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/jobbag-example-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) Fail("making a work folder below " + pattern, std::strerror(errno));
  const fs::path work = pattern;
  // The cache of open job bags lives in the user's application-data folder;
  // this run keeps its own, so that it leaves the user's cache alone.
  setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
  std::printf("Working in %s\n", Shown(work).c_str());

  const fs::path source = given.empty() ? WriteSample(work / "sample") : given;
  const fs::path exported = Export(source, work / "exported");

  std::printf("\n2. Package the job bag folder as one UCF file\n");
  SmartPtr<JobBag> folderBag = Open("2.", exported);
  zeblib::PackageOptions packOptions;
  packOptions.ucf = true;
  packOptions.mimeType = kMediaType;
  const fs::path ucf = work / "job.ucf";
  Package("2.", *folderBag, ucf, packOptions);
  PrintPackage("2.", ucf);

  std::printf("\n3. Explode the UCF file into a folder for editing\n");
  SmartPtr<JobBag> ucfBag = Open("3.", ucf);
  const fs::path edit = work / "edit";
  SmartPtr<JobBag> edited;
  Run("3. exploding " + ucf.string() + " into " + edit.string(), [&] {
    return JobBagCacheManager::GetInstance()->ExplodeForEdit(ucfBag.Get(), FileOf(edit), &edited, nullptr, nullptr,
                                                             true);
  });
  if (!edited) Fail("3. opening the exploded copy in " + edit.string(), "it does not read as a job bag");
  for (const std::string& file : FilesBelow(edit)) {
    std::printf("   %s -> %s\n", Column(Shown(file)).c_str(), Shown(edit / file).c_str());
  }
  std::printf("   the cache of open job bags now pairs %s with %s\n", Shown(ucf).c_str(), Shown(edit).c_str());

  std::printf("\n4. Edit: add an asset that lives outside the job bag\n");
  const fs::path outside = work / "elsewhere" / "credits.txt";
  WriteText(outside, "Photos: the example's own.\n");
  Run("4. adding the outside asset " + outside.string(),
      [&] { return edited->AddAsset("credits", TqString(URIOf(outside).ToString()), false, TqString(), nullptr); });
  std::printf("   asset \"credits\" -> %s (outside the job bag)\n", Shown(URIOf(outside).ToString()).c_str());

  std::printf("\n5. Package the edited copy again, collecting outside assets, and forget the copy\n");
  zeblib::PackageOptions againOptions = packOptions;
  againOptions.collectExternalAssets = true;
  againOptions.forgetOpenJobBag = true;
  againOptions.deleteLocalFolder = true;
  const fs::path edited_ucf = work / "job-edited.ucf";
  Package("5.", *edited, edited_ucf, againOptions);
  edited.Reset();
  PrintPackage("5.", edited_ucf);
  std::printf("   the edit folder %s\n", fs::exists(edit) ? "is still there" : "was deleted, and the cache forgot it");

  JobBagCacheManager::DestroyInstance();
  std::printf("\nDone. Everything is in %s\n", Shown(work).c_str());
  return 0;
}
