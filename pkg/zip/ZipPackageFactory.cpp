/*
 * Opens, creates and recognises ZIP packages and reduces entry paths to one canonical form.
 * Path-based calls turn the path into a file name through a file system, then join the name-based
 * ones, so CreatePackage and OpenPackage both end in OpenPackageFile. The default file system and
 * parser held here serve calls that bring none of their own. A package is handed out only after
 * its Load has returned.
 */
#include "pkg/zip/ZipPackageFactory.h"

#include <cstring>
#include <vector>

#include "pkg/BasePkgFileSystem.h"
#include "pkg/IPkgFileSystem.h"
#include "pkg/PackageException.h"
#include "pkg/PkgMutualExclusion.h"
#include "pkg/zip/ZipPackage.h"

namespace pkg::zip {

std::atomic<ZipPackageFactory*> ZipPackageFactory::instance_{nullptr};

ZipPackageFactory* ZipPackageFactory::GetInstance() {
  // Never destroyed: packages held in static objects may outlive any
  // teardown order.
  return PkgLazyInstance(instance_, PkgMutualExclusion::ForFactory(),
                         [] { return new ZipPackageFactory(); });
}

// The order of the four marks matters, since Separator, Dot, SchemeMark and FragmentMark pick them
// by index.
ZipPackageFactory::ZipPackageFactory()
    : syntax_{'/', '.', ':', '#'},
      file_system_(BasePkgFileSystem::GetInstance()),
      parser_(nullptr) {}

// The constructor is public, so a factory other than the shared one may end here. The exchange
// clears the shared pointer only if it still points to this object.
ZipPackageFactory::~ZipPackageFactory() {
  ZipPackageFactory* self = this;
  instance_.compare_exchange_strong(self, nullptr);
}

std::shared_ptr<IPackage> ZipPackageFactory::NewPackage(const std::shared_ptr<IPkgFSFile>& file,
                                                        IPkgClientOptions* options,
                                                        IXMLParser* parser) {
  auto package = std::make_shared<ZipPackage>(file, options, parser != nullptr ? parser : parser_);
  package->Load();
  return package;
}

std::shared_ptr<IPackage> ZipPackageFactory::OpenPackageFile(
    const std::shared_ptr<IPkgFSFileName>& name, uint32_t mode, IPkgClientOptions* options,
    IXMLParser* parser) {
  // A file system carried by the name wins over the default. The file must be attached before
  // Load, which reads from it.
  IPkgFileSystem* fs = name->GetFileSystem() != nullptr ? name->GetFileSystem() : file_system_;
  auto package = std::make_shared<ZipPackage>(fs, name, mode, options,
                                              parser != nullptr ? parser : parser_);
  package->AttachFile(fs->OpenFile(name, mode));
  package->Load();
  return package;
}

std::shared_ptr<IPackage> ZipPackageFactory::OpenPackage(const std::string& path, uint32_t mode,
                                                         IPkgFileSystem* file_system,
                                                         IPkgClientOptions* options,
                                                         IXMLParser* parser) {
  IPkgFileSystem* fs = file_system != nullptr ? file_system : file_system_;
  return OpenPackageFile(fs->MakeFileName(path), mode, options, parser);
}

std::shared_ptr<IPackage> ZipPackageFactory::CreatePackage(const std::string& path,
                                                           const std::string& media_type,
                                                           bool begin_update,
                                                           IPkgFileSystem* file_system,
                                                           IPkgClientOptions* options,
                                                           IXMLParser* parser) {
  auto package = OpenPackage(path, kPkgOpenCreate, file_system, options, parser);
  // Starting the update first puts the media type inside it; the update is still open on return,
  // and the caller has to commit it. Without begin_update the type is set outside any update.
  if (begin_update) package->BeginUpdate();
  package->SetMimeType(media_type);
  return package;
}

bool ZipPackageFactory::IsPackageFile(const std::shared_ptr<IPkgFSFile>& file,
                                      IPkgClientOptions*, IXMLParser*) {
  // There is no rewind before this read, so the caller passes a file standing at its start. Fewer
  // than four bytes means no package, while the split-archive signature throws instead of
  // returning false.
  unsigned char sig[4];
  if (file->Read(sig, 4) < 4) return false;
  if (sig[0] == 'P' && sig[1] == 'K' && sig[2] == 7 && sig[3] == 8) {
    ThrowPackageError(kErrSplitZip);
  }
  return sig[0] == 'P' && sig[1] == 'K' && sig[2] == 3 && sig[3] == 4;
}

bool ZipPackageFactory::IsPackageFileName(const std::shared_ptr<IPkgFSFileName>& name,
                                          IPkgClientOptions* options, IXMLParser* parser) {
  IPkgFileSystem* fs = name->GetFileSystem() != nullptr ? name->GetFileSystem() : file_system_;
  return IsPackageFile(fs->OpenFile(name, kPkgOpenRead), options, parser);
}

bool ZipPackageFactory::IsPackagePath(const std::string& path, IPkgFileSystem* file_system,
                                      IPkgClientOptions* options, IXMLParser* parser) {
  IPkgFileSystem* fs = file_system != nullptr ? file_system : file_system_;
  return IsPackageFileName(fs->MakeFileName(path), options, parser);
}

// The pointer is not owned and must outlive its use here. Packages already made keep the file
// system they were given.
void ZipPackageFactory::SetFileSystem(IPkgFileSystem* file_system) { file_system_ = file_system; }

void ZipPackageFactory::SetXMLParser(IXMLParser* parser) { parser_ = parser; }

// One pass over the characters collects the segments to keep, then joins them. For example,
// "/a/./b/../c" keeps "a/", keeps and drops "b/", then keeps "c": the result is "a/c", or "/a/c"
// with keep_leading.
std::string ZipPackageFactory::CanonicalizePath(const std::string& path,
                                                bool keep_leading) const {
  if (path.empty()) ThrowPackageError(kErrBadArgument);
  const char sep = Separator();
  if (path.size() == 1 && path[0] == sep) return path;

  enum class State { kStart, kDot, kDotDot, kName };
  State state = State::kStart;
  // Kept segments as [begin, end) ranges of path, each with its separator.
  std::vector<std::pair<size_t, size_t>> kept;
  size_t seg_start = 0;
  bool at_fragment = false;
  // With nothing kept, ".." has no effect, so "../a" gives "a".
  auto drop_last = [&kept] {
    if (!kept.empty()) kept.pop_back();
  };
  for (size_t i = 0; i < path.size() && !at_fragment; ++i) {
    const char c = path[i];
    const bool is_sep = c == sep;
    const bool is_dot = c == Dot();
    const bool is_frag = c == FragmentMark();
    switch (state) {
      case State::kStart:
        if (is_sep) break;
        // Set at the first character, even a dot, so names such as ".a" or "..." stay whole when
        // the state later turns to kName.
        seg_start = i;
        if (is_frag) at_fragment = true;
        else state = is_dot ? State::kDot : State::kName;
        break;
      case State::kDot:
        if (is_sep) state = State::kStart;
        else if (is_dot) state = State::kDotDot;
        else if (is_frag) { seg_start = i; at_fragment = true; }
        else state = State::kName;
        break;
      case State::kDotDot:
        // Before a fragment mark ".." still counts as a parent step: "a/..#x" drops "a/" and keeps
        // "#x".
        if (is_sep) { drop_last(); state = State::kStart; }
        else if (is_frag) { drop_last(); seg_start = i; at_fragment = true; }
        else state = State::kName;
        break;
      case State::kName:
        // The range takes in the separator, so joining needs none added and a trailing one
        // survives: "a/" stays "a/".
        if (is_sep) { kept.emplace_back(seg_start, i + 1); state = State::kStart; }
        else if (is_frag) at_fragment = true;
        break;
    }
  }
  // The last segment has no separator to close it. A fragment runs to the end of the path
  // unparsed, so "a#x/../y" comes back unchanged. A final "." adds nothing: "a/." gives "a/".
  if (at_fragment || state == State::kName) {
    kept.emplace_back(seg_start, path.size());
  } else if (state == State::kDotDot) {
    drop_last();
  }

  std::string result;
  for (const auto& [begin, end] : kept) result.append(path, begin, end - begin);
  // Returning here also keeps the root from getting a second separator below.
  if (result.empty()) return std::string(1, sep);
  if (keep_leading && path[0] == sep) result.insert(result.begin(), sep);
  return result;
}

}  // namespace pkg::zip
