#include "zeblib/UcfPackage.h"

#include <exception>
#include <limits>
#include <string>

#include "pkg/IPkgEntry.h"
#include "pkg/PackageException.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/PkgPropertyId.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "platform/tqs/CorePathUtils.h"
#include "platform/tqs/TqFile.h"
#include "zeblib/PackageFactories.h"
#include "zeblib/UcfText.h"

namespace zeblib {

using vendra::tqs::TqPath;

namespace {

constexpr char kMimetypeEntry[] = "mimetype";
constexpr char kPropertiesEntry[] = "META-INF/pkgproperties.xml";

std::ios_base::seekdir SeekDirection(uint32_t origin) {
  if (origin == kSeekBegin) return std::ios_base::beg;
  if (origin == kSeekCurrent) return std::ios_base::cur;
  return std::ios_base::end;
}

// Both stream kinds move through the get position: the package library keeps
// one position per stream. An earlier end of data is forgotten, a broken
// stream stays broken. A move the library refuses (an entry being written
// straight into the package cannot move) leaves the stream as it was, so
// the entry can still be finished.
bool SeekPkgStream(pkg::IPkgStream& stream, int32_t offset, uint32_t origin) {
  try {
    if (stream.bad()) return false;
    stream.clear();
    stream.seekg(offset, SeekDirection(origin));
    if (!stream.fail()) return true;
    stream.clear();
    return false;
  } catch (const std::exception&) {
    stream.clear();
    return false;
  }
}

int32_t TellPkgStream(pkg::IPkgStream& stream) {
  try {
    if (stream.bad()) return -1;
    stream.clear();
    const std::streamoff position = stream.tellg();
    if (position < 0 || position > std::numeric_limits<int32_t>::max()) return -1;
    return static_cast<int32_t>(position);
  } catch (const std::exception&) {
    return -1;
  }
}

// False when the stream's data could not be finished. Called from
// destructors, so nothing is thrown.
bool ClosePkgStream(pkg::IPkgStream& stream) {
  try {
    stream.Close();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Names the job-bag side never sees: the package's own bookkeeping, folders,
// and anything that could not be joined safely to a folder.
bool IsHiddenEntryName(const std::string& name) {
  return name == kMimetypeEntry || name == kPropertiesEntry || name.empty() || name.back() == '/';
}

// What the package library said, with its code when it gave one.
std::string DescribeFailure(const std::exception& e) {
  std::string text = e.what();
  if (const auto* failure = dynamic_cast<const pkg::PackageException*>(&e)) {
    text += " (package error " + std::to_string(failure->GetErrorCode()) + ")";
  }
  return text;
}

std::shared_ptr<pkg::IPackage> OpenUcfPackage(const URI& uri, uint32_t mode) {
  const std::string path = URIToUTF8Path(uri);
  if (path.empty()) return nullptr;
  return pkg::zip::ZipPackageFactory::GetInstance()->OpenPackage(path, mode);
}

}  // namespace

std::string PathToPackagePath(const TqPath& path) {
  std::string name = vendra::tqs::ToUTF8(path.GetPath(vendra::tqs::kTqPathPlatform));
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

std::string URIToUTF8Path(const URI& uri) {
  vendra::tqs::TqFile file;
  if (!uri.ToFile(file)) return std::string();
  return file.GetUTF8Path();
}

// Input stream.

UcfPackageReader::UCFPackageInputStream::~UCFPackageInputStream() {
  static_cast<void>(ClosePkgStream(*stream_));  // what was read was checked as it was read
}

bool UcfPackageReader::UCFPackageInputStream::Seek(int32_t offset, uint32_t origin) {
  return SeekPkgStream(*stream_, offset, origin);
}

int32_t UcfPackageReader::UCFPackageInputStream::Tell() { return TellPkgStream(*stream_); }

uint32_t UcfPackageReader::UCFPackageInputStream::Read(void* buffer, uint32_t count) {
  try {
    if (count == 0 || stream_->eof() || stream_->fail()) return 0;
    stream_->read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
    return static_cast<uint32_t>(stream_->gcount());
  } catch (const std::exception&) {
    stream_->setstate(std::ios_base::badbit);
    return 0;
  }
}

// Reader.

Result UcfPackageReader::Open(const URI& uri) {
  last_error_.clear();
  try {
    std::shared_ptr<pkg::IPackage> package = OpenUcfPackage(uri, pkg::kPkgOpenRead);
    if (package == nullptr) {
      last_error_ = "Not a package file";
      return kResultFailed;
    }
    package_ = std::move(package);
    uri_ = uri;
    return kResultOk;
  } catch (const std::exception& e) {
    last_error_ = DescribeFailure(e);
    return kResultFailed;
  }
}

void UcfPackageReader::Enumerate(Enumerator& enumerator) const {
  if (package_ == nullptr) return;
  std::shared_ptr<pkg::IPkgEntryIteratorImpl> entries = package_->GetEntryIterator(nullptr, std::string());
  for (; entries->IsValid(); entries->Next()) {
    const std::string name = entries->GetEntry()->GetName();
    if (IsHiddenEntryName(name)) continue;
    const TqPath path = vendra::tqs::CorePathUtils::UTF8ToTqPath(name);
    if (IsUsableEntryPath(path)) {
      enumerator.OnEntry(path);
    } else {
      enumerator.OnLeftOut(path);
    }
  }
  // Records the package library does not list at all ("../x", a second "a").
  for (const std::string& name : package_->GetUnlistedEntryNames()) {
    enumerator.OnLeftOut(vendra::tqs::CorePathUtils::UTF8ToTqPath(name));
  }
}

std::shared_ptr<pkg::IPkgFile> UcfPackageReader::FindFile(const TqPath& path) const {
  // Looked up with must-exist: the package library makes an entry for any
  // other name it is asked for.
  if (package_ == nullptr || !IsUsableEntryPath(path)) return nullptr;
  const std::string name = PathToPackagePath(path);
  if (package_->GetEntryType(name) != pkg::kPkgEntryFile) return nullptr;
  return package_->GetFile(name, true);
}

SmartPtr<InputStream> UcfPackageReader::OpenInputStream(const TqPath& path) {
  last_error_.clear();
  try {
    std::shared_ptr<pkg::IPkgFile> file = FindFile(path);
    std::shared_ptr<pkg::IPkgStream> stream = file ? file->OpenStream(pkg::kPkgModeIn, false) : nullptr;
    if (stream == nullptr) {
      last_error_ = file ? "The entry does not open" : "Entry not found";
      return nullptr;
    }
    return MakeSmart<UCFPackageInputStream>(std::move(stream));
  } catch (const std::exception& e) {
    last_error_ = DescribeFailure(e);
    return nullptr;
  }
}

Result UcfPackageReader::GetEntryInfo(const TqPath& path, EntryInfo* info) {
  last_error_.clear();
  try {
    std::shared_ptr<pkg::IPkgFile> file = FindFile(path);
    if (file == nullptr) {
      last_error_ = "Entry not found";
      return kResultEntryNotFound;
    }
    if (info == nullptr) return kResultOk;
    if (!DosTimeHexToFileTime(file->GetProperty(pkg::PkgPropDosDate), file->GetProperty(pkg::PkgPropDosTime),
                              info->time)) {
      last_error_ = "The entry's time does not read";
      return kResultFailed;
    }
    const std::string codes = file->GetProperty(pkg::PkgPropTypeCreator);
    if (codes.size() == 16 && !HexStringToUInt32Pair(info->type, info->creator, codes)) {
      last_error_ = "The entry's type and creator do not read";
      return kResultFailed;
    }
    return kResultOk;
  } catch (const std::exception& e) {
    last_error_ = DescribeFailure(e);
    return kResultFailed;
  }
}

// Output stream.

UcfPackageWriter::UCFPackageOutputStream::~UCFPackageOutputStream() {
  // An entry whose sizes or headers could not be settled is not whole: the
  // writer's commit must fail.
  if (!ClosePkgStream(*stream_)) *entry_failed_ = true;
}

bool UcfPackageWriter::UCFPackageOutputStream::Seek(int32_t offset, uint32_t origin) {
  return SeekPkgStream(*stream_, offset, origin);
}

int32_t UcfPackageWriter::UCFPackageOutputStream::Tell() { return TellPkgStream(*stream_); }

uint32_t UcfPackageWriter::UCFPackageOutputStream::Write(const void* buffer, uint32_t count) {
  try {
    if (!stream_->good()) return 0;
    stream_->write(static_cast<const char*>(buffer), static_cast<std::streamsize>(count));
    return stream_->good() ? count : 0;
  } catch (const std::exception&) {
    stream_->setstate(std::ios_base::badbit);
    return 0;
  }
}

// Writer.

Result UcfPackageWriter::Create(const URI& uri, const vendra::tqs::TqString& mimeType) {
  try {
    std::shared_ptr<pkg::IPackage> package = OpenUcfPackage(uri, pkg::kPkgOpenWrite);
    if (package == nullptr) return kResultFailed;
    package->SetMimeType(vendra::tqs::ToUTF8(mimeType));
    package->BeginUpdate();
    package_ = std::move(package);
    return kResultOk;
  } catch (const std::exception&) {
    return kResultFailed;
  }
}

SmartPtr<OutputStream> UcfPackageWriter::OpenOutputStream(const TqPath& path, bool, const EntryInfo* info) {
  // The package library stores a usable path as it stands; any other it
  // would store under another name, and its own names it keeps for itself.
  if (package_ == nullptr || !IsUsableEntryPath(path) || IsHiddenEntryName(PathToPackagePath(path)) ||
      !names_.Add(path)) {
    return nullptr;
  }
  SmartPtr<OutputStream> stream = OpenEntryStream(path, info);
  if (!stream) names_.Remove(path);
  return stream;
}

SmartPtr<OutputStream> UcfPackageWriter::OpenEntryStream(const TqPath& path, const EntryInfo* info) {
  try {
    std::shared_ptr<pkg::IPkgFile> file = package_->GetFile(PathToPackagePath(path), false);
    if (file == nullptr) return nullptr;
    if (info != nullptr) {
      std::string date;
      std::string time;
      FileTimeToClampedDosTimeHex(info->time, date, time);
      file->SetProperty(pkg::PkgPropDosDate, date);
      file->SetProperty(pkg::PkgPropDosTime, time);
      if (info->type != 0 && info->creator != 0) {
        file->SetProperty(pkg::PkgPropTypeCreator, UInt32PairToHexString(info->type, info->creator));
      }
    }
    std::shared_ptr<pkg::IPkgStream> stream = file->OpenStream(pkg::kPkgModeOut, false);
    if (stream == nullptr) return nullptr;
    return MakeSmart<UCFPackageOutputStream>(std::move(stream), entry_failed_);
  } catch (const std::exception&) {
    return nullptr;
  }
}

Result UcfPackageWriter::RemoveEntry(const TqPath& path) {
  try {
    if (package_ == nullptr) return kResultFailed;
    const std::string name = PathToPackagePath(path);
    if (name.empty() || package_->GetEntryType(name) != pkg::kPkgEntryFile) return kResultEntryNotFound;
    package_->GetFile(name, true)->Remove();
    names_.Remove(path);
    return kResultOk;
  } catch (const std::exception&) {
    return kResultFailed;
  }
}

Result UcfPackageWriter::Commit() {
  try {
    if (package_ == nullptr) return kResultFailed;
    std::shared_ptr<pkg::IPackage> package = std::move(package_);
    if (*entry_failed_) {
      AbortPackage(*package);
      return kResultFailed;
    }
    package->CommitUpdate();
    package->Close();
    return kResultOk;
  } catch (const std::exception&) {
    return kResultFailed;
  }
}

// The package file stays as it is, without a directory that would list a
// damaged entry; the caller removes it.
void UcfPackageWriter::AbortPackage(pkg::IPackage& package) {
  try {
    package.AbortUpdate();
  } catch (const std::exception&) {
    // Closing below still lets the file go.
  }
  try {
    package.Close();
  } catch (const std::exception&) {
    // Nothing more can be done with a package that does not close.
  }
}

PackageReader* CreateUcfPackageReader() { return new UcfPackageReader(); }
PackageWriter* CreateUcfPackageWriter() { return new UcfPackageWriter(); }

}  // namespace zeblib
