#include "source/components/zeb/UCFPackageUtils.h"

#include <cstdio>
#include <exception>
#include <random>
#include <string>

#include "pkg/BasePkgStream.h"
#include "pkg/PackageException.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/PkgPropertyId.h"
#include "platform/host/DirectoryUtility.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/StreamUtil.h"
#include "platform/tqs/CoreFileUtils.h"
#include "source/components/zeb/UCFEntryPaths.h"
#include "source/components/zeb/UCFEntryProperties.h"
#include "source/components/zeb/UCFLock.h"
#include "source/components/zeb/UCFManifest.h"
#include "source/components/zeb/UCFXMLParser.h"
#include "source/components/zeb/ZEBAssert.h"
#include "source/components/zeb/ZEBPlugIn.h"
#include "source/components/zeb/ZEBRegistration.h"
#include "zeblib/ExplodeTargets.h"

namespace {

using vendra::tqs::CoreFileUtils;
using vendra::tqs::TqFile;

constexpr uint32_t kCopyBlock = 1024;
constexpr uint32_t kStreamMethodDeflated = 8;
// Open modes of entry streams: output and input, binary for whole folders.
constexpr uint32_t kEntryOut = pkg::kPkgModeOut;
constexpr uint32_t kEntryIn = pkg::kPkgModeIn;
constexpr uint32_t kEntryOutBinary = pkg::kPkgModeOut | pkg::kPkgModeBinary;
constexpr uint32_t kEntryInBinary = pkg::kPkgModeIn | pkg::kPkgModeBinary;
// Host file streams: read, and write + create + truncate; '????' codes.
constexpr uint32_t kHostReadMode = 1;
constexpr uint32_t kHostWriteMode = 10;
constexpr uint32_t kUnknownCode = 0x3F3F3F3F;
constexpr char kMimetypeEntry[] = "mimetype";

std::string UTF8Path(const FVFile& file) { return file.GetPathUTF8(); }

// Runs `body` and turns what it raises into the service's value.
template <class Body>
uint32_t Guard(Body body) {
  try {
    return body();
  } catch (const pkg::PackageException& e) {
    return zeb::MapPackageError(e.GetErrorCode());
  } catch (...) {
    return kUCFErrorFailed;
  }
}

// Copies in blocks until `read` gives nothing; false at the first write
// that takes fewer bytes than it was given.
template <class Read, class Write>
bool CopyBlocks(Read read, Write write) {
  uint8_t block[kCopyBlock];
  while (true) {
    const uint32_t got = read(block, kCopyBlock);
    if (got == 0) return true;
    if (write(block, got) != got) return false;
  }
}

uint32_t ReadPkg(pkg::IPkgStream& in, uint8_t* block, uint32_t size) {
  in.read(reinterpret_cast<char*>(block), size);
  return static_cast<uint32_t>(in.gcount());
}

uint32_t WritePkg(pkg::IPkgStream& out, const uint8_t* block, uint32_t size) {
  out.write(reinterpret_cast<const char*>(block), size);
  return out.bad() ? 0 : size;
}

// Library failures of the stream raise their own exception.
std::shared_ptr<pkg::IPkgStream> Raising(std::shared_ptr<pkg::IPkgStream> stream) {
  stream->exceptions(std::ios_base::badbit);
  return stream;
}

bool IsFolder(const FVFile& file) {
  bool folder = false;
  return file.GetTqFile().GetAttribute(vendra::tqs::TqBoolAttribute::kFolder, folder) && folder;
}

// A file's time, type and creator, as far as the file system keeps them.
zeb::UCFProperties FileProperties(const FVFile& file) {
  zeb::UCFProperties properties;
  uint64_t modified = 0;
  if (file.GetTqFile().GetAttribute(vendra::tqs::TqTimeAttribute::kModified, modified)) {
    properties.time = modified;
  }
  uint32_t creator = 0;
  uint32_t type = 0;
  if (file.GetTqFile().GetAttributes(creator, type)) {
    properties.type = type;
    properties.creator = creator;
  }
  return properties;
}

void SetEntryProperties(pkg::IPkgFile& file, const IUCFStreamProperty::Properties* properties) {
  ZEB_ASSERT(properties != nullptr, "entryProp != nil");
  if (properties) zeb::WriteZipEntryProperties(file, *properties);
}

// Takes an entry out of the package again; when that fails, the package
// is refused at its close instead.
void DropEntry(UCFPackageUtils::PrivatePackageRef& ref, const WideString& name) {
  try {
    ref.fPackage->GetFile(name.ToUTF8(), true)->Remove();
  } catch (const pkg::PackageException& e) {
    ref.fWriteFailures->Record(e.GetErrorCode());
  } catch (...) {
    ref.fWriteFailures->Record(UCFWriteFailures::kFailedOutsideLibrary);
  }
}

// A name beside `file` that nothing has, for building a replacement of it.
// A bare name has one too: in the working folder, as the file itself.
FVFile UnusedNameBeside(const FVFile& file) {
  if (file.IsEmpty()) return FVFile();
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".ucf-%08x%08x.tmp", random(), random());
    const FVFile candidate = FVFile::FromUTF8(UTF8Path(file) + suffix);
    if (!candidate.Exists()) return candidate;
  }
  return FVFile();
}

}  // namespace

uint32_t zeb::MapPackageError(int32_t code) {
  switch (code) {
    case pkg::kErrNone: return kUCFErrorNone;
    case pkg::kErrBadArgument: return kUCFErrorBadArgument;
    case pkg::kErrEntryNotFound: return kUCFErrorEntryNotFound;
    case pkg::kErrDirectoryExists: return kUCFErrorDirectoryExists;
    case pkg::kErrBadLfhSize: return kUCFErrorBadLocalHeader;
    case pkg::kErrUnsupportedOperation:
    case pkg::kErrNotInUpdate: return kUCFErrorUnsupported;
    case pkg::kErrNotValidPackage: return kUCFErrorInvalidPackage;
    case pkg::kErrDeflateWrite:
    case pkg::kErrWritingFile:
    case pkg::kErrClosingPackageFile:
    case pkg::kErrDecompressing:
    case pkg::kErrCompressing: return kUCFErrorIO;
    default: break;
  }
  if (code >= pkg::kErrCdhShortRead && code <= pkg::kErrSplitZip) return kUCFErrorInvalidPackage;
  return kUCFErrorFailed;
}

UCFPackageUtils::UCFPackageUtils(IQzUnknown* boss) : CQzUnknown<IUCFPackageUtils>(boss) {
  zeb::UCFServiceLock lock(zeb::UCFServiceMutex());
  fFactory = pkg::zip::ZipPackageFactory::GetInstance();
  fHexStrings = pkg::BasePkgHexStrings::GetInstance();
  fFactory->SetXMLParser(zeb::ThePlugIn().IsSharedParserBound() ? &zeb::ModuleUCFXMLParser() : nullptr);
}

// The parser is the module's, so nothing the factory or a package holds
// goes with the service.
UCFPackageUtils::~UCFPackageUtils() { zeb::UCFServiceLock lock(zeb::UCFServiceMutex()); }

UCFPackageUtils::PrivatePackageRef* UCFPackageUtils::Private(PackageRef* package) {
  return dynamic_cast<PrivatePackageRef*>(package);
}

bool UCFPackageUtils::HasXMLParser() const { return fFactory->GetXMLParser() != nullptr; }

// ---- Packages ----

IUCFPackageUtils::PackageRef* UCFPackageUtils::CreatePackage(const FVFile& file,
                                                             const vendra::tqs::TqString& mediaType,
                                                             bool16 trackEntries, uint32_t* error) {
  zeb::UCFServiceLock lock(zeb::UCFServiceMutex());
  auto ref = std::make_unique<PrivatePackageRef>();
  const uint32_t result = Guard([&]() -> uint32_t {
    ref->fPackage = fFactory->OpenPackage(UTF8Path(file), pkg::kPkgOpenCreate);
    ref->fPackage->BeginUpdate();
    ref->fPackage->SetMimeType(vendra::tqs::ToUTF8(mediaType));
    return kUCFErrorNone;
  });
  if (result != kUCFErrorNone) {
    if (error) *error = result;
    return nullptr;
  }
  ref->fOpenMode = pkg::kPkgOpenCreate;
  ref->fTrackEntries = trackEntries ? kTrue : kFalse;
  if (trackEntries) ref->fTrackedNames.push_back(WideString::FromUTF8(kMimetypeEntry));
  return ref.release();
}

IUCFPackageUtils::PackageRef* UCFPackageUtils::OpenPackage(const FVFile& file, uint32_t* error) {
  zeb::UCFServiceLock lock(zeb::UCFServiceMutex());
  auto ref = std::make_unique<PrivatePackageRef>();
  const uint32_t result = Guard([&]() -> uint32_t {
    ref->fPackage = fFactory->OpenPackage(UTF8Path(file), pkg::kPkgOpenRead);
    return kUCFErrorNone;
  });
  if (result != kUCFErrorNone) {
    if (error) *error = result;
    return nullptr;
  }
  ref->fOpenMode = pkg::kPkgOpenRead;
  return ref.release();
}

namespace {

// The file behind a host stream, or null (with the report) for another stream.
bool StreamFile(IQzStream* stream, FVFile& file) {
  host::QPtr<IFileStreamData> data(stream, IID_IFILESTREAMDATA);
  ZEB_ASSERT(data, "Can only with file based stream");
  if (!data) return false;
  file = data->GetFile();
  return true;
}

}  // namespace

IUCFPackageUtils::PackageRef* UCFPackageUtils::CreatePackageOnStream(
    IQzStream* stream, const vendra::tqs::TqString& mediaType, bool16 trackEntries, uint32_t* error) {
  zeb::UCFServiceLock lock(zeb::UCFServiceMutex());
  FVFile file;
  if (StreamFile(stream, file)) return CreatePackage(file, mediaType, trackEntries, error);
  if (error) *error = kUCFErrorFailed;
  return nullptr;
}

IUCFPackageUtils::PackageRef* UCFPackageUtils::OpenPackageOnStream(IQzStream* stream,
                                                                   uint32_t* error) {
  zeb::UCFServiceLock lock(zeb::UCFServiceMutex());
  FVFile file;
  if (StreamFile(stream, file)) return OpenPackage(file, error);
  if (error) *error = kUCFErrorFailed;
  return nullptr;
}

void UCFPackageUtils::WriteManifest(PrivatePackageRef& ref) {
  std::shared_ptr<pkg::IPkgFile> file = ref.fPackage->GetFile(zeb::kUCFManifestEntry, false);
  std::shared_ptr<pkg::IPkgStream> stream = file->OpenStream(kEntryOut, false);
  ref.fTrackedNames.push_back(WideString::FromUTF8(zeb::kUCFManifestEntry));
  pkg::WriteAndClose(*stream, zeb::UCFManifestText(ref.fTrackedNames));
}

// The handle is destroyed on every path, before the package is closed.
uint32_t UCFPackageUtils::ClosePackage(PackageRef* package) {
  zeb::UCFServiceLock lock(zeb::UCFServiceMutex());
  std::unique_ptr<PrivatePackageRef> ref(Private(package));
  if (!ref) return kUCFErrorBadArgument;
  const std::shared_ptr<pkg::IPackage> opened = ref->fPackage;
  return Guard([&]() -> uint32_t {
    if (!ref->IsOutput()) {
      ref.reset();
      opened->DoClose();
      return kUCFErrorNone;
    }
    if (ref->fTrackEntries) WriteManifest(*ref);
    // An entry that could not be written makes the package unsound: it is
    // not committed.
    if (const int32_t failed = ref->fWriteFailures->First(); failed != 0) {
      ref.reset();
      try {
        opened->AbortUpdate();
        opened->DoClose();
      } catch (const std::exception&) {
        // The write failure is the one to tell.
      }
      return zeb::MapPackageError(failed);
    }
    opened->CommitUpdate();
    ref.reset();
    opened->Close();
    return kUCFErrorNone;
  });
}

uint32_t UCFPackageUtils::AbortPackage(PackageRef* package) {
  zeb::UCFServiceLock lock(zeb::UCFServiceMutex());
  std::unique_ptr<PrivatePackageRef> ref(Private(package));
  if (!ref) return kUCFErrorBadArgument;
  const std::shared_ptr<pkg::IPackage> opened = ref->fPackage;
  return Guard([&]() -> uint32_t {
    opened->AbortUpdate();
    ref.reset();
    opened->DoClose();
    return kUCFErrorNone;
  });
}

bool16 UCFPackageUtils::IsValidPackage(const FVFile& file) {
  zeb::UCFServiceLock lock(zeb::UCFServiceMutex());
  try {
    return fFactory->IsPackagePath(UTF8Path(file)) ? kTrue : kFalse;
  } catch (...) {
    return kFalse;
  }
}

uint32_t UCFPackageUtils::SetPackageProperty(PackageRef* package, const WideString& text) {
  zeb::UCFServiceLock lock(zeb::UCFServiceMutex());
  PrivatePackageRef* ref = Private(package);
  if (!ref) return kUCFErrorBadArgument;
  return Guard([&]() -> uint32_t {
    ref->fPackage->SetProperty(pkg::PkgPropZipComment, text.ToUTF8());
    return kUCFErrorNone;
  });
}

bool16 UCFPackageUtils::HasEntry(PackageRef* package, const WideString& name) {
  zeb::UCFServiceLock lock(zeb::UCFServiceMutex());
  PrivatePackageRef* ref = Private(package);
  if (!ref) return kFalse;
  bool16 found = kFalse;
  const uint32_t result = Guard([&]() -> uint32_t {
    found = ref->fPackage->GetEntryType(name.ToUTF8()) == pkg::kPkgEntryFile ? kTrue : kFalse;
    return kUCFErrorNone;
  });
  if (result != kUCFErrorNone) ref->fLastError = result;
  return found;
}

// ---- Entry streams ----

IQzStream* UCFPackageUtils::MakeEntryStream(ClassID cls, std::shared_ptr<pkg::IPkgStream> stream,
                                            uint32_t mode, const PrivatePackageRef& ref) {
  // Owned here until the holder takes it, so no failure leaks the stream.
  auto bytes = std::make_unique<UCFXferBytes>();
  bytes->Open(std::move(stream), mode);
  if ((mode & pkg::kPkgModeOut) != 0) bytes->SetFailureSlot(ref.fWriteFailures);
  host::QPtr<IQzStream> object(static_cast<IQzStream*>(CreateObject(cls, IID_IQZSTREAM)));
  host::QPtr<IXferBytesHolder> holder(object.get(), IID_IXFERBYTESHOLDER);
  if (!holder) return nullptr;
  holder->SetXferBytes(bytes.release(), kTrue);
  if (!object->Open()) return nullptr;
  return object.forget();
}

IQzStream* UCFPackageUtils::CreateEntryStream(PackageRef* package, const WideString& name,
                                              uint32_t method,
                                              const IUCFStreamProperty::Properties* properties) {
  zeb::UCFServiceLock lock(zeb::UCFServiceMutex());
  PrivatePackageRef* ref = Private(package);
  if (!ref) return nullptr;
  IQzStream* made = nullptr;
  const uint32_t result = Guard([&]() -> uint32_t {
    std::shared_ptr<pkg::IPkgFile> file = ref->fPackage->GetFile(name.ToUTF8(), false);
    file->SetCompressionMethod(method);
    if (properties) SetEntryProperties(*file, properties);
    made = MakeEntryStream(kUCFWriteStreamBoss, file->OpenStream(kEntryOut, false), kEntryOut, *ref);
    if (ref->fTrackEntries) ref->fTrackedNames.push_back(name);
    return kUCFErrorNone;
  });
  if (result != kUCFErrorNone) ref->fLastError = result;
  return made;
}

IQzStream* UCFPackageUtils::OpenEntryStream(PackageRef* package, const WideString& name) {
  zeb::UCFServiceLock lock(zeb::UCFServiceMutex());
  PrivatePackageRef* ref = Private(package);
  if (!ref) return nullptr;
  IQzStream* made = nullptr;
  const uint32_t result = Guard([&]() -> uint32_t {
    std::shared_ptr<pkg::IPkgFile> file = ref->fPackage->GetFile(name.ToUTF8(), true);
    made = MakeEntryStream(kUCFReadStreamBoss, file->OpenStream(kEntryIn, false), kEntryIn, *ref);
    return kUCFErrorNone;
  });
  if (result != kUCFErrorNone) ref->fLastError = result;
  return made;
}

bool16 UCFPackageUtils::AddFile(PackageRef* package, const FVFile& file, const WideString& name) {
  if (!file.Exists()) return kFalse;
  zeb::UCFServiceLock lock(zeb::UCFServiceMutex());
  PrivatePackageRef* ref = Private(package);
  if (!ref) return kFalse;
  const zeb::UCFProperties properties = FileProperties(file);
  host::QPtr<IQzStream> in(StreamUtil::CreateFileStreamRead(file, kHostReadMode, kUnknownCode, kUnknownCode));
  // A file that does not open gets no entry at all.
  if (!in) return kFalse;
  host::QPtr<IQzStream> out(CreateEntryStream(package, name, kStreamMethodDeflated, &properties));
  if (!out) return kFalse;
  const bool copied = CopyBlocks(
      [&](uint8_t* block, uint32_t size) { return static_cast<uint32_t>(in->XferByte(block, static_cast<int32_t>(size))); },
      [&](uint8_t* block, uint32_t size) { return static_cast<uint32_t>(out->XferByte(block, static_cast<int32_t>(size))); });
  // A read error would otherwise pass for the end of the file.
  const bool whole = copied && in->GetStreamState() != kStreamStateFailure;
  if (whole) {
    host::QPtr<IUCFStreamProperty> kept(out.get(), IID_IUCFSTREAMPROPERTY);
    // Without a properties document (no parser) only the ZIP-level keys are
    // kept, which the entry already has.
    if (kept) static_cast<void>(kept->SetProperties(&properties));
  }
  out.reset();  // the last reference: finishes the entry
  in.reset();
  if (whole && ref->fWriteFailures->First() == 0) return kTrue;
  // The entry holds less than the file: a close must not commit it as if
  // it were the file.
  if (ref->fWriteFailures->First() == 0) DropEntry(*ref, name);
  ref->fLastError = kUCFErrorIO;
  return kFalse;
}

// ---- Folders ----

namespace {

uint32_t PackFile(pkg::IPackage& package, const FVFile& file, const std::string& name,
                  bool withXml) {
  const zeb::UCFProperties properties = FileProperties(file);
  std::shared_ptr<pkg::IPkgFile> entry = package.GetFile(name, false);
  zeb::WriteZipEntryProperties(*entry, properties);
  if (withXml) zeb::WriteXmlEntryProperties(*entry, properties);
  host::QPtr<IQzStream> in(StreamUtil::CreateFileStreamRead(file, kHostReadMode, kUnknownCode, kUnknownCode));
  if (!in) return kUCFErrorFailed;
  std::shared_ptr<pkg::IPkgStream> out = Raising(entry->OpenStream(kEntryOutBinary, false));
  const bool copied = CopyBlocks(
      [&](uint8_t* block, uint32_t size) { return static_cast<uint32_t>(in->XferByte(block, static_cast<int32_t>(size))); },
      [&](uint8_t* block, uint32_t size) { return WritePkg(*out, block, size); });
  if (!copied || in->GetStreamState() == kStreamStateFailure) return kUCFErrorIO;
  out->Close();
  return kUCFErrorNone;
}

// What an entry says of its file: the properties document's UTC time and
// codes where it has them, else the ZIP records'.
zeb::UCFProperties EntryProperties(const pkg::IPkgFile& entry, bool withXml) {
  zeb::UCFProperties zip;
  zeb::ReadZipEntryProperties(entry, zip);
  if (!withXml) return zip;
  zeb::UCFProperties xml;
  zeb::ReadXmlEntryProperties(entry, xml);
  if (xml.time == 0) xml.time = zip.time;
  if (xml.type == 0 && xml.creator == 0) {
    xml.type = zip.type;
    xml.creator = zip.creator;
  }
  return xml;
}

// Writes one entry's data to target; a file left short is removed again.
uint32_t ExtractFile(pkg::IPkgFile& entry, const FVFile& target, const zeblib::DestinationGuard& guard,
                     bool withXml) {
  const TqFile parent(target.GetTqFile().GetParentPath());
  if (!guard.AdmitsFolder(parent) || !parent.MakeDirectory(true) || !guard.AdmitsFile(target)) {
    return kUCFErrorFailed;
  }
  const zeb::UCFProperties properties = EntryProperties(entry, withXml);
  std::shared_ptr<pkg::IPkgStream> in = Raising(entry.OpenStream(kEntryInBinary, false));
  host::QPtr<IQzStream> out(
      StreamUtil::CreateFileStreamWrite(target, kHostWriteMode, properties.type, properties.creator));
  if (!out) return kUCFErrorFailed;
  bool whole = false;
  try {
    whole = CopyBlocks([&](uint8_t* block, uint32_t size) { return ReadPkg(*in, block, size); },
                       [&](uint8_t* block, uint32_t size) {
                         return static_cast<uint32_t>(out->XferByte(block, static_cast<int32_t>(size)));
                       });
    in->Close();
  } catch (...) {
    out.reset();
    target.GetTqFile().Delete();
    throw;
  }
  out->Flush();
  whole = whole && out->GetStreamState() != kStreamStateFailure;
  out.reset();
  if (!whole) {
    target.GetTqFile().Delete();
    return kUCFErrorIO;
  }
  if (properties.time != 0) {
    target.GetTqFile().SetAttribute(vendra::tqs::TqTimeAttribute::kModified, properties.time);
  }
  return kUCFErrorNone;
}

struct PackageItem {
  std::string name;
  FVFile target;
  std::shared_ptr<pkg::IPkgFile> file;  // null for a directory
};

}  // namespace

uint32_t UCFPackageUtils::PackDirectory(const FVFile& folder, const FVFile& packageFile,
                                        const WideString& mediaType, bool16 overwrite) {
  zeb::UCFServiceLock lock(zeb::UCFServiceMutex());
  return Guard([&]() -> uint32_t {
    if (packageFile.Exists() && (!overwrite || IsFolder(packageFile))) return kUCFErrorFailed;
    // Built beside the target and moved over it once complete, so a failed
    // pack leaves the old package as it was.
    const FVFile building = UnusedNameBeside(packageFile);
    if (building.IsEmpty()) return kUCFErrorFailed;
    uint32_t result = kUCFErrorFailed;
    try {
      result = PackInto(folder, building, packageFile, mediaType);
    } catch (...) {
      building.GetTqFile().Delete();
      throw;
    }
    if (result == kUCFErrorNone &&
        !CoreFileUtils::MoveFileW(building.GetTqFile(), packageFile.GetTqFile(), false)) {
      result = kUCFErrorFailed;
    }
    if (result != kUCFErrorNone) building.GetTqFile().Delete();
    return result;
  });
}

uint32_t UCFPackageUtils::PackInto(const FVFile& folder, const FVFile& building, const FVFile& skip,
                                   const WideString& mediaType) {
  if (!IsFolder(folder)) return kUCFErrorFailed;
  std::shared_ptr<pkg::IPackage> package = fFactory->OpenPackage(UTF8Path(building), pkg::kPkgOpenWrite);
  package->SetMimeType(mediaType.ToUTF8());
  package->BeginUpdate();
  const bool withXml = HasXMLParser();
  WDirectoryUtility walker;
  walker.AddPath(folder);
  FVFile file;
  for (bool more = walker.First(file); more; more = walker.Next(file)) {
    // The package being built, and the one it replaces, are not content.
    if (CoreFileUtils::PathsEquivalent(file.GetTqFile(), building.GetTqFile(), true) ||
        CoreFileUtils::PathsEquivalent(file.GetTqFile(), skip.GetTqFile(), true)) {
      continue;
    }
    const std::string name = zeb::UCFEntryNameFor(folder, file);
    // A name no package may carry safely ("\" or ":" in it) is refused
    // rather than packed into a package that could not be unpacked.
    if (name.empty()) return kUCFErrorBadArgument;
    if (name == kMimetypeEntry) continue;
    if (const uint32_t packed = PackFile(*package, file, name, withXml); packed != kUCFErrorNone) {
      return packed;
    }
  }
  // A folder that could not be read would be missing from the package.
  if (walker.HadErrors()) return kUCFErrorIO;
  package->CommitUpdate();
  package->Close();
  return kUCFErrorNone;
}

uint32_t UCFPackageUtils::ExtractPackage(const FVFile& packageFile, const FVFile& folder) {
  zeb::UCFServiceLock lock(zeb::UCFServiceMutex());
  return Guard([&]() -> uint32_t {
    std::shared_ptr<pkg::IPackage> package = fFactory->OpenPackage(UTF8Path(packageFile), pkg::kPkgOpenRead);
    const uint32_t result = ExtractEntries(*package, folder);
    package->DoClose();
    return result;
  });
}

// Every listed name and every destination is checked before anything is
// written, so a hostile package writes nothing; each write checks again.
// Records the library leaves unlisted are never written, and fail the
// extract once the others are out.
uint32_t UCFPackageUtils::ExtractEntries(pkg::IPackage& package, const FVFile& folder) {
  std::vector<PackageItem> items;
  for (auto it = package.GetEntryIterator(nullptr, std::string()); it->IsValid(); it->Next()) {
    std::shared_ptr<pkg::IPkgEntry> entry = it->GetEntry();
    PackageItem item{entry->GetName(), FVFile(), nullptr};
    if (!zeb::IsSafeUCFEntryName(item.name)) return kUCFErrorInvalidPackage;
    item.target = zeb::UCFEntryTarget(folder, item.name);
    if (entry->GetType() == pkg::kPkgEntryFile) item.file = entry->AsFile();
    items.push_back(std::move(item));
  }
  if (!folder.GetTqFile().MakeDirectory(true)) return kUCFErrorFailed;
  zeblib::DestinationGuard guard(folder.GetTqFile());
  guard.Resolve();
  for (const PackageItem& item : items) {
    const bool admitted = item.file ? guard.AdmitsFile(item.target) : guard.AdmitsFolder(item.target);
    if (!admitted) return kUCFErrorFailed;
  }
  const bool withXml = HasXMLParser();
  for (const PackageItem& item : items) {
    if (!item.file) {
      if (!guard.AdmitsFolder(item.target) || !item.target.GetTqFile().MakeDirectory(true)) {
        return kUCFErrorFailed;
      }
      continue;
    }
    if (const uint32_t written = ExtractFile(*item.file, item.target, guard, withXml);
        written != kUCFErrorNone) {
      return written;
    }
  }
  // Records the library does not list ("../x", a second "a") are never
  // written, but the folder then does not hold the whole package.
  if (!package.GetUnlistedEntryNames().empty()) return kUCFErrorInvalidPackage;
  return kUCFErrorNone;
}

ZEB_REGISTER_IMPLEMENTATION(UCFPackageUtils, kUCFPackageUtilsImpl);
