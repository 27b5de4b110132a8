#include "source/components/zeb/resources/ZEBBossDeclarations.h"

#include "mail/IMailService.h"
#include "platform/host/HostIDs.h"
#include "source/components/zeb/ZEBIDs.h"

namespace zeb {

std::vector<host::ClassDeclaration> BossDeclarations() {
  // A class joins this table with the first implementation placed on it.
  return {
      // The mail service is a utility: the host reaches it with UtilsBoss::QueryUtils.
      {kUtilsBoss, false, {{IID_IMAILSERVICE, kMailServiceImpl}}},
      // ---- UCF package service ----
      {kUtilsBoss, false, {{IID_IUCFPACKAGEUTILS, kUCFPackageUtilsImpl}}},
      // Entry streams; the read stream also gives its entry's properties.
      {kUCFWriteStreamBoss,
       false,
       {{IID_IQZSTREAM, kUCFStreamWriteImpl},
        {IID_IXFERBYTESHOLDER, kXferBytesHolderImpl},
        {IID_IUCFSTREAMPROPERTY, kUCFStreamPropertyImpl}}},
      {kUCFReadStreamBoss,
       false,
       {{IID_IQZSTREAM, kUCFStreamReadImpl},
        {IID_IXFERBYTESHOLDER, kXferBytesHolderImpl},
        {IID_IUCFSTREAMPROPERTY, kUCFStreamPropertyImpl}}},
      // ---- end of the UCF package service ----
  };
}

}  // namespace zeb
