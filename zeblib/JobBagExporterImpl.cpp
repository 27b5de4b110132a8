/*
 * Collects entries through a package writer while an in-memory job bag gathers the assets for the
 * manifest. Begin sets both up, AddFile hands out one entry stream at a time, and that stream must
 * be released before the next AddFile or a committing End. End writes the manifest, commits the
 * writer, delivers the archive and then resets whatever the outcome. A nested exporter takes the
 * same path but delivers into an entry of the outer one, so it has to end before the outer one can
 * go on.
 */
#include "zeblib/JobBagExporterImpl.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/win/WinCalls.h"
#include "zeblib/ExplodeTargets.h"
#include "zeblib/Manifest.h"
#include "zeblib/PackageFactories.h"
#include "zeblib/PackageUtils.h"
#include "zeblib/StreamFactories.h"

namespace zeblib {

using vendra::tqs::TqFile;
using vendra::tqs::TqPath;
using vendra::tqs::TqString;

namespace {

using vendra::tqs::kTqPathSlash;

bool SameNameNoCase(const TqPath& a, const TqPath& b) {
  return CompareNoCase(a.GetPath(kTqPathSlash), b.GetPath(kTqPathSlash)) == 0;
}

// Whether the folder of `file` holds it under another spelling of its name:
// every lookup in the job bag would find one of the two.
bool IsThereSpelledOtherwise(const TqFile& file) {
  std::vector<win::DirectoryEntry> entries;
  // A folder that cannot be listed counts as holding no other spelling. ReplaceManifestFile makes
  // the folder before it asks.
  if (!win::ListDirectory(TqFile(file.GetParentPath()).GetUTF8Path(), entries)) return false;
  const TqString name = file.GetNameStr();
  for (const win::DirectoryEntry& entry : entries) {
    const TqString there = vendra::tqs::UTF8ToTqString(entry.name);
    // The exact name is no clash, since that is the file about to be replaced.
    if (!(there == name) && CompareNoCase(there, name) == 0) return true;
  }
  return false;
}

}  // namespace

SmartPtr<JobBagExporter> JobBagExporter::Create() { return MakeSmart<JobBagExporterImpl>(); }

JobBagExporterImpl::JobBagExporterImpl() : manifest_path_(GetDefaultManifestPath()) {}

// An exporter dropped without End is discarded uncommitted, along with its temporary file.
JobBagExporterImpl::~JobBagExporterImpl() { Reset(); }

Result JobBagExporterImpl::Begin(const URI& destination, const ExportOptions& options) {
  if (job_bag_ || writer_) return kResultAlreadyUpdating;
  // Set before either form can fail, which is what makes a failed Begin count as begun.
  job_bag_ = JobBagImpl::CreateEmpty();
  return options.ucf ? BeginZip(destination, options) : BeginFolder(destination, options);
}

Result JobBagExporterImpl::BeginFolder(const URI& destination, const ExportOptions& options) {
  URI parent;
  TqPath manifest;
  // For a destination "out/a.xml" the parent is "out" and the manifest path "a.xml"; a destination
  // that leaves no relative path is refused.
  if (!destination.GetParent(parent) || !parent.GetRelativePath(destination, &manifest) || manifest.Size() == 0) {
    return kResultFailed;
  }
  manifest_path_ = manifest;
  TqFile manifestFile;
  if (!destination.ToFile(manifestFile)) return kResultCannotResolve;
  std::unique_ptr<PackageWriter> writer(CreateDirectoryPackageWriter());
  if (!writer) return kResultFailed;
  Result created = writer->Create(parent, options.mimeType);
  if (created.IsOk()) {
    writer_ = std::move(writer);
    // Set only together with the writer. End takes its presence as the sign of a folder export.
    manifest_file_ = manifestFile;
  }
  return created;
}

Result JobBagExporterImpl::BeginZip(const URI& destination, const ExportOptions& options) {
  TqFile file;
  TqFile temp;
  URI tempURI;
  if (!destination.ToFile(file) || !CreateTempFileBeside(file, temp)) return kResultFailed;
  // Recorded before the steps that can still fail, so that Reset deletes the file after any of
  // them.
  temp_file_ = temp;
  if (!URI::FromFile(temp, tempURI)) return kResultCannotResolve;
  std::unique_ptr<PackageWriter> writer(CreateZipPackageWriter());
  if (!writer) return kResultFailed;
  Result created = writer->Create(tempURI, options.mimeType);
  if (created.IsOk()) {
    writer_ = std::move(writer);
    destination_ = destination;
  }
  return created;
}

Result JobBagExporterImpl::BeginNested(const SmartPtr<OutputStream>& entry) {
  job_bag_ = JobBagImpl::CreateEmpty();
  outer_entry_ = entry;
  TqFile temp;
  if (!job_bag_ || !CreateTempFile(temp)) return kResultFailed;
  temp_file_ = temp;
  temp_stream_ = CreateOutputStreamForFile(temp);
  if (!temp_stream_) return kResultFailed;
  // The writer gets a bare pointer while temp_stream_ holds the reference, so Deliver and Reset
  // both drop the writer before the stream.
  writer_.reset(CreateZipPackageWriterForStream(temp_stream_.Get(), TqString()));
  return writer_ ? kResultOk : kResultFailed;
}

Result JobBagExporterImpl::ReleasePending() {
  // A count of 1 is pending_ alone; a caller still holding the stream makes it 2, and the entry
  // stays open.
  if (pending_ && pending_->RefCount() > 1) return kResultFailed;
  pending_.Reset();  // closes the entry
  return kResultOk;
}

Result JobBagExporterImpl::AddFile(const TqString& id, const TqPath& path, const TqString& userCategory,
                                   bool compress, bool registerAsset, SmartPtr<OutputStream>& stream) {
  if (!job_bag_ || !writer_) return kResultNotUpdating;
  // A folder package joins the path to its folder as it is, so it must not
  // climb out, and must not take the manifest's place in any letter case.
  if (!IsValidPackagePath(path) || !IsSafeRelativePath(path) || SameNameNoCase(path, GetDefaultManifestPath()) ||
      SameNameNoCase(path, manifest_path_)) {
    return kResultInvalidArgument;
  }
  // Comes before the name is recorded, so a call refused here leaves the path free for another
  // try.
  if (Result released = ReleasePending(); released.Failed()) return released;
  // A second name that differs from one already added only in case would
  // shadow it in every lookup.
  if (!names_.Add(path)) return kResultInvalidArgument;
  stream = writer_->OpenOutputStream(path, compress, nullptr);
  if (!stream) {
    // No entry was opened, so the name is given back and the same path can be added later.
    names_.Remove(path);
    return kResultNoStream;
  }
  pending_ = stream;
  if (!registerAsset) return kResultOk;
  return job_bag_->AddAsset(id, path.GetPath(kTqPathSlash), false, userCategory, nullptr);
}

Result JobBagExporterImpl::AddNestedJobBag(const TqString& id, const TqPath& path, const TqString& userCategory,
                                           bool registerAsset, SmartPtr<JobBagPackager>& packager) {
  SmartPtr<OutputStream> entry;
  if (Result added = AddFile(id, path, userCategory, false, registerAsset, entry); added.Failed()) return added;
  SmartPtr<JobBagExporterImpl> nested = MakeSmart<JobBagExporterImpl>();
  // The nested exporter keeps its own reference to the entry. Until its Reset drops it,
  // ReleasePending of this exporter fails, and with it the next AddFile or a committing End.
  if (Result begun = nested->BeginNested(entry); begun.Failed()) return begun;
  packager = nested;
  return kResultOk;
}

Result JobBagExporterImpl::End(bool commit) {
  Result result;
  if (!commit) {
    result = kResultOk;
  } else if (!job_bag_ && !writer_) {
    result = kResultNotUpdating;
  } else if (result = ReleasePending(); result.IsOk()) {
    // The manifest is written after the last entry has closed and before the commit, when all
    // registered assets are known.
    result = manifest_file_ ? ReplaceManifestFile() : WriteManifestEntry();
    if (result.IsOk()) result = writer_->Commit();
    if (result.IsOk()) result = Deliver();
  }
  // Runs after a failure too, so End cannot be repeated: a commit refused over a stream still held
  // also drops the job bag and the temporary file.
  Reset();
  return result;
}

Result JobBagExporterImpl::WriteManifestEntry() {
  // After a failed Begin there is a job bag but no writer; a committing End then comes here and
  // reports kResultNoStream.
  SmartPtr<OutputStream> stream = writer_ ? writer_->OpenOutputStream(manifest_path_, true, nullptr) : nullptr;
  if (!stream) return kResultNoStream;
  return WriteManifest(job_bag_.Get(), stream.Get());  // the entry closes on return, before the commit
}

Result JobBagExporterImpl::ReplaceManifestFile() {
  // A manifest cut short would cost the job bag already in the folder; a link
  // there is the folder's, not the caller's choice, and is not followed.
  const TqFile& file = *manifest_file_;
  if (!DestinationGuard::IsPlainFileOrMissing(file) || !file.HasParentPath() ||
      !TqFile(file.GetParentPath()).MakeDirectory(true) || IsThereSpelledOtherwise(file)) {
    return kResultNoStream;
  }
  return WriteManifestFile(*job_bag_, file, false);
}

Result JobBagExporterImpl::Deliver() {
  // The writer has to let go of the archive before it is read back or moved.
  writer_.reset();
  if (outer_entry_) {
    temp_stream_.Reset();  // closes the nested archive
    SmartPtr<InputStream> archive = CreateInputStreamForFile(*temp_file_);
    if (!archive) return kResultNoStream;
    return CopyStream(archive.Get(), outer_entry_.Get(), kFileCopyBlockSize);
  }
  if (destination_) {
    URI temp;
    if (!URI::FromFile(*temp_file_, temp)) return kResultCannotResolve;
    return MoveTempFileIntoPlace(temp, *destination_);
  }
  // A folder export has nothing to deliver, as its files are already in place.
  return kResultOk;
}

void JobBagExporterImpl::Reset() {
  // Discarded without Abort: whatever is left is removed with the temporary file.
  writer_.reset();
  job_bag_.Reset();
  pending_.Reset();
  temp_stream_.Reset();
  // For a nested exporter this gives up its hold on the outer entry, which lets the outer exporter
  // continue.
  outer_entry_.Reset();
  if (temp_file_) temp_file_->Delete();
  temp_file_.reset();
  destination_.reset();
  manifest_file_.reset();
  // BeginFolder may have replaced the path, and a ZIP export begun next relies on the default.
  manifest_path_ = GetDefaultManifestPath();
  names_.Clear();
}

}  // namespace zeblib
