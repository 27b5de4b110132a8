// ZEBLinkObject: the link object of a file of document resources, in
// practice a job bag that ZEBUtils::ExportResources wrote. Its import
// brings the file's resources into the link's document, with the import
// policy of the link object's data and the session's import options; its
// export writes the resources the data names back into the file.
//
// It keeps nothing of its own: its persistent data is CLinkObject's, and
// the resources and policy are those of the IZEBLinkObjectData on its boss.
// Import and export answer host error codes and never 0 for work not done.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBLINKOBJECT_H_
#define SOURCE_COMPONENTS_ZEB_ZEBLINKOBJECT_H_

#include "platform/host/LinkObject.h"

class ZEBLinkObject final : public CLinkObject {
 public:
  explicit ZEBLinkObject(IQzUnknown* boss) : CLinkObject(boss) {}
  ~ZEBLinkObject() override;

  bool16 Reserved1() override { return kFalse; }
  int32_t Reserved2() override { return 0; }
  HostError Import(ILinkResource* resource) override;
  // Nothing to export answers 0 without asking for a stream, so that the
  // linked file is left as it was; UIDs no longer valid are passed over.
  HostError Export(ILinkResource* resource) override;
  bool16 Reserved3() override { return kTrue; }
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBLINKOBJECT_H_
