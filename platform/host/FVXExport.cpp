#include "platform/host/FVXExport.h"

bool16 CFVXExportPolicy::GetFVXType(WideString& type) {
  type = WideString(u"fvx");
  return kTrue;
}
