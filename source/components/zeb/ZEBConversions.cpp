#include "source/components/zeb/ZEBConversions.h"

#include "platform/host/HostIDs.h"
#include "platform/host/Session.h"
#include "platform/host/URIUtils.h"

namespace zeb {
namespace {

host::QPtr<IURIUtils> URIUtility() {
  return host::QPtr<IURIUtils>(static_cast<IURIUtils*>(UtilsBoss::QueryUtils(IID_IURIUTILS)));
}

}  // namespace

vendra::tqs::TqString ToTq(const WideString& text) { return vendra::tqs::TqString(text.Units()); }

WideString ToWide(const vendra::tqs::TqString& text) { return WideString(text.Units()); }

bool FileToURI(const FVFile& file, URI& out) {
  host::QPtr<IURIUtils> utils = URIUtility();
  return utils && utils->FileToURI(file, out) != kFalse;
}

bool URIToFile(const URI& uri, FVFile& out) {
  host::QPtr<IURIUtils> utils = URIUtility();
  return utils && utils->URIToFile(uri, out) != kFalse;
}

}  // namespace zeb
