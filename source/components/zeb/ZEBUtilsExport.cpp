#include "source/components/zeb/ZEBUtils.h"

HostError ZEBUtils::ExternalizeDocumentToStream(IQzUnknown*, const std::vector<uint32_t>&, IQzStream*, uint32_t) {
  return kFailure;
}

HostError ZEBUtils::ExternalizeDocumentToFile(IQzUnknown*, const std::vector<uint32_t>&, const FVFile&, uint32_t) {
  return kFailure;
}

HostError ZEBUtils::ExportResources(uint32_t, const UIDList&, IQzStream*) { return kFailure; }

HostError ZEBUtils::ExportResourcesOfType(uint32_t, const UIDList&, IQzStream*, uint32_t, UIDList*) {
  return kFailure;
}

HostError ZEBUtils::ExportResourcesToFiles(IQzUnknown*, const std::vector<uint32_t>&, const std::vector<FVFile>&) {
  return kFailure;
}

HostError ZEBUtils::ExportResourcesAsFVX(IQzStream*, IZEBResourceType*, const std::vector<IDOMElement*>&,
                                         ResourceDependencyHandler*) {
  return kFailure;
}
