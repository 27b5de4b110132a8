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

      // ---- Package access, streams and the package utilities ----
      {kUtilsBoss, false, {{IID_IZEBPACKAGEUTILS, kZEBPackageUtilsImpl}}},
      // Host streams over library streams; their transfer bytes live in the host's holder.
      {kZEBImportStreamBoss,
       false,
       {{IID_IQZSTREAM, kZEBImportStreamImpl},
        {IID_IXFERBYTESHOLDER, kXferBytesHolderImpl},
        {IID_IZEBPACKAGESTREAMDATA, kZEBPackageStreamDataImpl}}},
      {kZEBExportStreamBoss,
       false,
       {{IID_IQZSTREAM, kZEBExportStreamImpl},
        {IID_IXFERBYTESHOLDER, kXferBytesHolderImpl},
        {IID_IZEBPACKAGESTREAMDATA, kZEBPackageStreamDataImpl}}},
      // ---- end of package access, streams and the package utilities ----

      // ---- Job bags, their manager, preferences and script object ----
      // The session's job bags and its job-bag preferences.
      {kSessionBoss,
       true,
       {{IID_IJOBBAGMANAGER, kJobBagManagerImpl}, {IID_IJOBBAGPREFS, kJobBagPrefsImpl}}},
      {kUtilsBoss, false, {{IID_IZEBJOBBAGCACHEMANAGER, kZEBJobBagCacheManagerImpl}}},
      // Job bags live in the session database and reopen themselves from it;
      // scripts know them by the file that their file data holds.
      {kJobBagBoss,
       true,
       {{IID_IJOBBAG, kJobBagImpl},
        {IID_ISCRIPT, kJobBagScriptObjectImpl},
        {IID_ISCRIPTLABEL, kJobBagScriptObjectImpl},
        {IID_IFILEDATA, kFileDataImpl}}},
      // ---- end of job bags ----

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
      // ---- Resource exchange; the kinds in the order users meet them ----
      {kUtilsBoss, false, {{IID_IZEBUTILS, kZEBUtilsImpl}}},
      {kZEBCharacterStylesResTypeBoss, false, {{IID_IZEBRESOURCETYPE, kZEBCharacterStylesResTypeImpl}},
       {kZEBResourceTypeService}},
      {kZEBParagraphStylesResTypeBoss, false, {{IID_IZEBRESOURCETYPE, kZEBParagraphStylesResTypeImpl}},
       {kZEBResourceTypeService}},
      {kZEBObjectStylesResTypeBoss, false, {{IID_IZEBRESOURCETYPE, kZEBObjectStylesResTypeImpl}},
       {kZEBResourceTypeService}},
      {kZEBStrokeStylesResTypeBoss, false, {{IID_IZEBRESOURCETYPE, kZEBStrokeStylesResTypeImpl}},
       {kZEBResourceTypeService}},
      {kZEBSwatchesResTypeBoss, false, {{IID_IZEBRESOURCETYPE, kZEBSwatchesResTypeImpl}},
       {kZEBResourceTypeService}},
      {kZEBExportPolicyBoss, false,
       {{IID_IFVXEXPORTPOLICY, kZEBExportPolicyImpl},
        {IID_IZEBEXPORTPOLICYDATA, kZEBExportPolicyDataImpl},
        {IID_IBOOLDATA, kBoolDataImpl},
        {IID_IINTDATA, kIntDataImpl}}},
      // The import policies: each with its results and the policy helper.
      {kZEBImportPolicyBoss, false,
       {{IID_IFVXIMPORTPOLICY, kZEBResourceImportPolicyImpl},
        {IID_IZEBIMPORTRESULTSDATA, kZEBImportResultsDataImpl},
        {IID_IFVXIMPORTPOLICYHELPER, kZEBImportPolicyHelperImpl}}},
      {kZEBResTargetImportPolicyBoss, false,
       {{IID_IFVXIMPORTPOLICY, kZEBResTargetImportPolicyImpl},
        {IID_IZEBIMPORTRESULTSDATA, kZEBImportResultsDataImpl},
        {IID_IFVXIMPORTPOLICYHELPER, kZEBImportPolicyHelperImpl}}},
      {kZEBAutoRenameImportPolicyBoss, false,
       {{IID_IFVXIMPORTPOLICY, kZEBAutoRenameResourceImportPolicyImpl},
        {IID_IZEBIMPORTRESULTSDATA, kZEBImportResultsDataImpl},
        {IID_IFVXIMPORTPOLICYHELPER, kZEBImportPolicyHelperImpl}}},
      // ---- end of resource exchange ----

      // ---- Linked resources ----
      // The link object of a resource file lives in the linking document.
      {kZEBLinkObjectBoss, true,
       {{IID_ILINKOBJECT, kZEBLinkObjectImpl}, {IID_IZEBLINKOBJECTDATA, kZEBLinkObjectDataImpl}}},
      {kUtilsBoss, false, {{IID_IZEBLINKUTILS, kZEBLinkUtilsImpl}}},
      // The replace command's lists and link resource are host data parts.
      {kReplaceZEBLinkObjectCmdBoss, false,
       {{IID_ICOMMAND, kReplaceZEBLinkObjectCmdImpl},
        {IID_IZEBEXISTINGUIDLISTDATA, kUIDListDataImpl},
        {IID_IZEBNEWUIDLISTDATA, kSecondUIDListDataImpl},
        {IID_IUIDDATA, kUIDDataImpl}}},
      // ---- end of linked resources ----

      // ---- Scripting ----
      {kUtilsBoss, false, {{IID_IZEBSCRIPTUTILS, kZEBScriptUtilsImpl}}},
      {kZEBScriptProviderBoss, false, {{IID_ISCRIPTPROVIDER, kZEBScriptProviderImpl}}, {kScriptProviderService}},
      // ---- end of scripting ----
  };
}

}  // namespace zeb
