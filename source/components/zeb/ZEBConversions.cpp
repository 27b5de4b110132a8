/*
 * Each conversion copies text or asks the host's URI utility, which is queried for every call and
 * released after it; without the utility the file conversions answer false.
 */
#include "source/components/zeb/ZEBConversions.h"

#include <cstdio>
#include <exception>
#include <string>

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

bool ToLib(const URI& uri, zeblib::URI& out) {
  try {
    zeblib::URI parsed(uri.GetURI());
    // Every text that parses has a path, perhaps empty.
    if (!parsed.HasComponent(zeblib::kURIPath)) return false;
    // Assigned after parsing and the path check have succeeded, so that a failure leaves `out` as
    // it was.
    out = parsed;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

URI ToHost(const zeblib::URI& uri) {
  std::string text;
  return URI(uri.ToString(text));
}

std::string DecimalText(int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters and the terminating null, so 24
  // is enough.
  char text[24];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  return text;
}

bool FileToURI(const FVFile& file, URI& out) {
  host::QPtr<IURIUtils> utils = URIUtility();
  return utils && utils->FileToURI(file, out) != kFalse;
}

bool URIToFile(const URI& uri, FVFile& out) {
  host::QPtr<IURIUtils> utils = URIUtility();
  return utils && utils->URIToFile(uri, out) != kFalse;
}

}  // namespace zeb
