// Every numeric identifier of the plug-in: implementations, interfaces,
// object classes and error codes, all in the block 0x1EC00-0x1EC4F.
//
// The four kinds are separate number spaces: 0x1EC1E is a class, an
// implementation and an error code at once. Numbers marked "chosen" were
// left open and are ours; each is unused by any other identifier here.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBIDS_H_
#define SOURCE_COMPONENTS_ZEB_ZEBIDS_H_

#include "platform/host/Types.h"

// ---- Implementations (kind, served interface in the comment) ----
constexpr ImplementationID kZEBExportPolicyImpl = 0x1EC01;                // IFVXExportPolicy
constexpr ImplementationID kZEBScriptUtilsImpl = 0x1EC06;                 // IZEBScriptUtils
constexpr ImplementationID kReplaceZEBLinkObjectCmdImpl = 0x1EC07;        // ICommand
constexpr ImplementationID kZEBUtilsImpl = 0x1EC0A;                       // IZEBUtils
constexpr ImplementationID kZEBResTargetImportPolicyImpl = 0x1EC0B;       // IFVXImportPolicy
constexpr ImplementationID kZEBResourceImportPolicyImpl = 0x1EC0D;        // IFVXImportPolicy
constexpr ImplementationID kZEBExportStreamImpl = 0x1EC11;                // IQzStream
constexpr ImplementationID kZEBImportStreamImpl = 0x1EC12;                // IQzStream
constexpr ImplementationID kZEBLinkObjectDataImpl = 0x1EC13;              // IZEBLinkObjectData, persistent
constexpr ImplementationID kZEBLinkObjectImpl = 0x1EC17;                  // ILinkObject, persistent
constexpr ImplementationID kZEBLinkUtilsImpl = 0x1EC19;                   // IZEBLinkUtils
constexpr ImplementationID kZEBJobBagCacheManagerImpl = 0x1EC1C;          // IZEBJobBagCacheManager
constexpr ImplementationID kZEBPackageUtilsImpl = 0x1EC1D;                // IZEBPackageUtils
constexpr ImplementationID kZEBCharacterStylesResTypeImpl = 0x1EC1E;      // IZEBResourceType
constexpr ImplementationID kZEBObjectStylesResTypeImpl = 0x1EC20;         // IZEBResourceType
constexpr ImplementationID kZEBParagraphStylesResTypeImpl = 0x1EC21;      // IZEBResourceType
constexpr ImplementationID kZEBStrokeStylesResTypeImpl = 0x1EC22;         // IZEBResourceType
constexpr ImplementationID kZEBSwatchesResTypeImpl = 0x1EC23;             // IZEBResourceType
constexpr ImplementationID kZEBPackageStreamDataImpl = 0x1EC24;           // IZEBPackageStreamData
constexpr ImplementationID kZEBAutoRenameResourceImportPolicyImpl = 0x1EC29;  // IFVXImportPolicy
constexpr ImplementationID kZEBScriptProviderImpl = 0x1EC2A;              // IScriptProvider
constexpr ImplementationID kZEBExportPolicyDataImpl = 0x1EC2C;            // IZEBExportPolicyData
constexpr ImplementationID kJobBagImpl = 0x1EC2D;                         // IJobBag, persistent
constexpr ImplementationID kJobBagManagerImpl = 0x1EC2F;                  // IJobBagManager, persistent
constexpr ImplementationID kJobBagPrefsImpl = 0x1EC32;                    // IJobBagPrefs
constexpr ImplementationID kZEBImportResultsDataImpl = 0x1EC33;           // IZEBImportResultsData
constexpr ImplementationID kZEBImportPolicyHelperImpl = 0x1EC38;          // IFVXImportPolicyHelper
constexpr ImplementationID kJobBagScriptObjectImpl = 0x1EC3A;             // IScript, IScriptLabel
constexpr ImplementationID kMailServiceImpl = 0x1EC3F;                    // IMailService
constexpr ImplementationID kUCFPackageUtilsImpl = 0x1EC45;                // IUCFPackageUtils
constexpr ImplementationID kUCFStreamReadImpl = 0x1EC46;                  // IQzStream
constexpr ImplementationID kUCFStreamWriteImpl = 0x1EC47;                 // IQzStream
constexpr ImplementationID kUCFStreamPropertyImpl = 0x1EC48;              // IUCFStreamProperty

// ---- Interfaces of the plug-in's own ----
constexpr InterfaceID IID_IZEBRESOURCETYPE = 0x1EC02;
constexpr InterfaceID IID_IZEBUTILS = 0x1EC03;
constexpr InterfaceID IID_IZEBLINKOBJECTDATA = 0x1EC05;
constexpr InterfaceID IID_IZEBEXISTINGUIDLISTDATA = 0x1EC06;  // the replace command's existing UIDs
constexpr InterfaceID IID_IZEBNEWUIDLISTDATA = 0x1EC07;       // the replace command's new UIDs
constexpr InterfaceID IID_IZEBSCRIPTUTILS = 0x1EC08;
constexpr InterfaceID IID_IZEBIMPORTRESULTSDATA = 0x1EC0B;
constexpr InterfaceID IID_IZEBPACKAGEUTILS = 0x1EC0E;
constexpr InterfaceID IID_IZEBLINKUTILS = 0x1EC12;
constexpr InterfaceID IID_IZEBEXPORTPOLICYDATA = 0x1EC13;
constexpr InterfaceID IID_IJOBBAG = 0x1EC14;
constexpr InterfaceID IID_IJOBBAGMANAGER = 0x1EC15;
constexpr InterfaceID IID_IJOBBAGPREFS = 0x1EC18;
constexpr InterfaceID IID_IUCFSTREAMPROPERTY = 0x1EC1B;
constexpr InterfaceID IID_IUCFPACKAGEUTILS = 0x1EC1C;
constexpr InterfaceID IID_IZEBJOBBAGCACHEMANAGER = 0x1EC25;  // chosen
constexpr InterfaceID IID_IZEBPACKAGESTREAMDATA = 0x1EC26;   // chosen

// ---- Object classes ----
constexpr ClassID kZEBExportPolicyBoss = 0x1EC01;
constexpr ClassID kZEBImportPolicyBoss = 0x1EC09;  // the default resource import policy
constexpr ClassID kZEBResTargetImportPolicyBoss = 0x1EC0B;  // imports without updating links
constexpr ClassID kZEBExportStreamBoss = 0x1EC0C;
constexpr ClassID kZEBImportStreamBoss = 0x1EC0D;
constexpr ClassID kReplaceZEBLinkObjectCmdBoss = 0x1EC11;
constexpr ClassID kJobBagBoss = 0x1EC1E;
constexpr ClassID kZEBAutoRenameImportPolicyBoss = 0x1EC27;  // chosen
constexpr ClassID kZEBLinkObjectBoss = 0x1EC28;  // chosen: the link object of a resource file
constexpr ClassID kUCFWriteStreamBoss = 0x1EC29;
constexpr ClassID kUCFReadStreamBoss = 0x1EC2A;
// The script provider of the plug-in's methods (chosen).
constexpr ClassID kZEBScriptProviderBoss = 0x1EC2B;
// The resource kinds, each a provider of the resource type service (chosen).
constexpr ClassID kZEBCharacterStylesResTypeBoss = 0x1EC40;
constexpr ClassID kZEBParagraphStylesResTypeBoss = 0x1EC41;
constexpr ClassID kZEBObjectStylesResTypeBoss = 0x1EC42;
constexpr ClassID kZEBStrokeStylesResTypeBoss = 0x1EC43;
constexpr ClassID kZEBSwatchesResTypeBoss = 0x1EC44;

// ---- Error codes of the plug-in's host operations (0 is success) ----
// 0x1EC0E, 0x1EC12 and 0x1EC18 lie in this range but are interfaces only.
constexpr HostError kZEBCannotOpenJobBagError = 0x1EC0C;
constexpr HostError kZEBCannotAddFileError = 0x1EC0D;
constexpr HostError kZEBCannotRemoveFileError = 0x1EC0F;
constexpr HostError kZEBCannotExpandJobBagError = 0x1EC10;
constexpr HostError kZEBCannotPackageJobBagError = 0x1EC11;
constexpr HostError kZEBCannotCreateFolderError = 0x1EC13;
constexpr HostError kZEBNotAJobBagFileError = 0x1EC14;
constexpr HostError kZEBTargetExistsError = 0x1EC15;
constexpr HostError kZEBJobBagIsPackagedError = 0x1EC16;
constexpr HostError kZEBCannotReadResourceFileError = 0x1EC17;
constexpr HostError kZEBLinkNoFileStreamDataError = 0x1EC19;
constexpr HostError kZEBLinkNoReadStreamError = 0x1EC1A;
constexpr HostError kZEBLinkNoWriteStreamError = 0x1EC1B;
constexpr HostError kMailServiceUnavailableError = 0x1EC1C;
constexpr HostError kMailSendFailedError = 0x1EC1D;
constexpr HostError kMailSenderCode2Error = 0x1EC1E;
constexpr HostError kMailRecipientUnresolvedError = 0x1EC1F;

#endif  // SOURCE_COMPONENTS_ZEB_ZEBIDS_H_
