// IUCFStreamProperty on the host stream objects of UCF entries.
//
// It has no state: each call finds the entry through the UCFXferBytes in
// its object's holder. An object whose transfer bytes are anything else
// answers 1.
#ifndef SOURCE_COMPONENTS_ZEB_UCFSTREAMPROPERTY_H_
#define SOURCE_COMPONENTS_ZEB_UCFSTREAMPROPERTY_H_

#include "platform/host/Unknown.h"
#include "source/components/zeb/IUCFStreamProperty.h"

namespace pkg {
class IPkgFile;
}

class UCFStreamProperty : public CQzUnknown<IUCFStreamProperty> {
 public:
  explicit UCFStreamProperty(IQzUnknown* boss) : CQzUnknown<IUCFStreamProperty>(boss) {}

  uint32_t SetProperties(const Properties* properties) override;
  uint32_t GetEntryProperties(Properties* properties) override;
  uint32_t GetProperties(Properties* properties) override;

 private:
  // The entry of this object's stream, or null.
  pkg::IPkgFile* Entry();
};

#endif  // SOURCE_COMPONENTS_ZEB_UCFSTREAMPROPERTY_H_
