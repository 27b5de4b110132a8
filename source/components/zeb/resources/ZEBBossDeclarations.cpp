#include "source/components/zeb/resources/ZEBBossDeclarations.h"

#include "platform/host/HostIDs.h"
#include "source/components/zeb/IMailService.h"
#include "source/components/zeb/ZEBIDs.h"

namespace zeb {

std::vector<host::ClassDeclaration> BossDeclarations() {
  // A class joins this table with the first implementation placed on it.
  return {
      // The mail service is a utility: the host reaches it with UtilsBoss::QueryUtils.
      {kUtilsBoss, false, {{IID_IMAILSERVICE, kMailServiceImpl}}},
  };
}

}  // namespace zeb
