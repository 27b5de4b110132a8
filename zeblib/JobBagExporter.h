// JobBagExporter: writes a new job bag from nothing, as a folder (the
// manifest file names the destination) or as one ZIP file.
//
// A ZIP export is written into a temporary file beside the destination and
// moved into place only when End commits it, so a failed or discarded export
// leaves no partial archive behind. Entries of a folder export land at once.
#ifndef ZEBLIB_JOBBAGEXPORTER_H_
#define ZEBLIB_JOBBAGEXPORTER_H_

#include "platform/tqs/TqString.h"
#include "zeblib/JobBagPackager.h"
#include "zeblib/Result.h"
#include "zeblib/SmartPtr.h"
#include "zeblib/URI.h"

namespace zeblib {

struct ExportOptions {
  // One ZIP file instead of a folder.
  bool ucf = false;
  // Given to the package writer.
  vendra::tqs::TqString mimeType;
};

class JobBagExporter : public JobBagPackager {
 public:
  // A new, idle exporter.
  static SmartPtr<JobBagExporter> Create();

  // Folder form: `destination` is the manifest file's URI and the package is
  // its folder. ZIP form: `destination` is the archive. kResultAlreadyUpdating
  // once begun; a Begin that fails still counts as begun until End.
  virtual Result Begin(const URI& destination, const ExportOptions& options) = 0;
};

}  // namespace zeblib

#endif  // ZEBLIB_JOBBAGEXPORTER_H_
