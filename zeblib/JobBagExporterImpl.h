// JobBagExporterImpl: the exporter and the packager of nested job bags.
//
// It owns the job bag being collected (no storage, entries in memory only),
// the package writer, and for a ZIP export or a nested job bag the temporary
// file the archive is written into. A nested archive cannot be written into
// its entry directly, since the ZIP writer seeks back to patch its headers;
// it is built in the temporary file and copied into the entry when it ends.
#ifndef ZEBLIB_JOBBAGEXPORTERIMPL_H_
#define ZEBLIB_JOBBAGEXPORTERIMPL_H_

#include <memory>
#include <optional>

#include "platform/tqs/TqFile.h"
#include "zeblib/EntryNames.h"
#include "zeblib/JobBagExporter.h"
#include "zeblib/JobBagImpl.h"
#include "zeblib/PackageWriter.h"

namespace zeblib {

class JobBagExporterImpl : public JobBagExporter {
 public:
  JobBagExporterImpl();
  ~JobBagExporterImpl() override;

  Result Begin(const URI& destination, const ExportOptions& options) override;
  Result AddFile(const vendra::tqs::TqString& id, const vendra::tqs::TqPath& path,
                 const vendra::tqs::TqString& userCategory, bool compress, bool registerAsset,
                 SmartPtr<OutputStream>& stream) override;
  Result AddNestedJobBag(const vendra::tqs::TqString& id, const vendra::tqs::TqPath& path,
                         const vendra::tqs::TqString& userCategory, bool registerAsset,
                         SmartPtr<JobBagPackager>& packager) override;
  Result End(bool commit) override;

 private:
  // Begins a nested job bag whose archive goes into `entry` when it ends.
  Result BeginNested(const SmartPtr<OutputStream>& entry);
  Result BeginFolder(const URI& destination, const ExportOptions& options);
  Result BeginZip(const URI& destination, const ExportOptions& options);
  // Releases the last entry stream handed out; kResultFailed while its
  // holder (the caller, or a nested packager not ended) still has it.
  Result ReleasePending();
  // The manifest as the last entry (ZIP form, nested).
  Result WriteManifestEntry();
  // Folder form: the manifest file replaced whole.
  Result ReplaceManifestFile();
  // After the commit: the archive moved into place, or copied into its entry.
  Result Deliver();
  void Reset();

  SmartPtr<JobBagImpl> job_bag_;
  std::unique_ptr<PackageWriter> writer_;
  vendra::tqs::TqPath manifest_path_;
  SmartPtr<OutputStream> pending_;
  std::optional<vendra::tqs::TqFile> temp_file_;  // where the archive is written (ZIP form, nested)
  std::optional<URI> destination_;    // ZIP form: where the archive goes on commit
  std::optional<vendra::tqs::TqFile> manifest_file_;  // folder form: the manifest file
  SmartPtr<OutputStream> temp_stream_;  // nested: the writer's stream on the temporary file
  SmartPtr<OutputStream> outer_entry_;  // nested: the entry that receives the archive
  EntryNameSet names_;                  // the entry paths added so far
};

}  // namespace zeblib

#endif  // ZEBLIB_JOBBAGEXPORTERIMPL_H_
