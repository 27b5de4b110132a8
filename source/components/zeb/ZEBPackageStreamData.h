// ZEBPackageStreamData: the entry path on the plug-in's stream objects.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBPACKAGESTREAMDATA_H_
#define SOURCE_COMPONENTS_ZEB_ZEBPACKAGESTREAMDATA_H_

#include "source/components/zeb/IZEBPackageStreamData.h"

// Filled by EntryStream in ZEBPackageUtilities.cpp when an entry's stream is opened, so that
// whoever holds only the stream can ask for the path of its entry.
class ZEBPackageStreamData final : public CQzUnknown<IZEBPackageStreamData> {
 public:
  explicit ZEBPackageStreamData(IQzUnknown* boss) : CQzUnknown<IZEBPackageStreamData>(boss) {}

  HostError GetPath(FVPath& out) override;
  HostError SetPath(const FVPath& path) override;

 private:
  FVPath fPath;
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBPACKAGESTREAMDATA_H_
