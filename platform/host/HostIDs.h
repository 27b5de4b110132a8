// Identifiers of the host's own interfaces, classes and implementations.
//
// Modules use the block 0x1EC00-0x1EC4F; every number the host chose for
// itself lies outside it, in 0x00F00000 and above, so the two never meet.
#ifndef PLATFORM_HOST_HOSTIDS_H_
#define PLATFORM_HOST_HOSTIDS_H_

#include "platform/host/Types.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

// Interfaces with fixed numbers.
constexpr InterfaceID IID_IIMPLEMENTATIONREGISTRY = 260;
constexpr InterfaceID IID_IFILESTREAMDATA = 317;
constexpr InterfaceID IID_IXFERBYTESHOLDER = 0x157;
constexpr InterfaceID IID_IFILEDATA = 0xE03;
constexpr InterfaceID IID_ISCRIPT = 0x7703;
constexpr InterfaceID IID_IDOCUMENTUTILS = 0x7715;
constexpr InterfaceID IID_IURIUTILS = 0x16204;

// Interfaces whose numbers the host chose.
constexpr InterfaceID IID_IQZSTREAM = 0x00F00001;
constexpr InterfaceID IID_ISCRIPTLABEL = 0x00F00002;
constexpr InterfaceID IID_ISESSION = 0x00F00003;
// Answered by every boss with the boss itself; the host's way back from an
// interface to the object that carries it.
constexpr InterfaceID IID_IHOSTBOSS = 0x00F000FF;

// Host classes.
constexpr ClassID kSessionBoss = 0x00F00101;
constexpr ClassID kUtilsBoss = 0x00F00102;
constexpr ClassID kFileStreamReadBoss = 0x00F00103;
constexpr ClassID kFileStreamWriteBoss = 0x00F00104;
constexpr ClassID kMemoryStreamReadBoss = 0x00F00105;
constexpr ClassID kMemoryStreamWriteBoss = 0x00F00106;

// Host implementations, for class declarations that mix host and module parts.
constexpr ImplementationID kImplementationRegistryImpl = 0x00F00201;
constexpr ImplementationID kSessionImpl = 0x00F00202;
constexpr ImplementationID kURIUtilsImpl = 0x00F00203;
constexpr ImplementationID kXferBytesHolderImpl = 0x00F00204;
constexpr ImplementationID kFileStreamDataImpl = 0x00F00205;
constexpr ImplementationID kStreamReadImpl = 0x00F00206;
constexpr ImplementationID kStreamWriteImpl = 0x00F00207;
// Data parts that modules' classes carry; the host's document parts use
// 0x00F00300 and above.
constexpr ImplementationID kBoolDataImpl = 0x00F00210;
constexpr ImplementationID kIntDataImpl = 0x00F00211;
// The host's import policy helper, for import policy classes of modules
// (FVXImportPolicyHelper.h).
constexpr ImplementationID kFVXImportPolicyHelperImpl = 0x00F00212;
// The file data that modules put on their classes (FileData.h).
constexpr ImplementationID kFileDataImpl = 0x00F00220;
// The data of commands (Commands.h): a UIDRef, and UIDLists; a class that
// carries two lists gives the second its own implementation.
constexpr ImplementationID kUIDDataImpl = 0x00F00312;
constexpr ImplementationID kUIDListDataImpl = 0x00F00230;
constexpr ImplementationID kSecondUIDListDataImpl = 0x00F00231;

// ---- Documents, their resources and the FVX interchange ----
// Interfaces with fixed numbers.
constexpr InterfaceID IID_ISERVICEREGISTRY = 0x0120;
constexpr InterfaceID IID_IRESOURCENAME = 0x014C;
constexpr InterfaceID IID_ISTYLEINFO = 0x0218;
constexpr InterfaceID IID_ISWATCHINDEX = 0x0A24;
constexpr InterfaceID IID_IDOCUMENT = 0x0E02;
constexpr InterfaceID IID_IINTDATA = 0x1002;
constexpr InterfaceID IID_IBOOLDATA = 0x1003;
constexpr InterfaceID IID_IUIDDATA = 0x1004;
constexpr InterfaceID IID_ISTROKESTYLE = 0x1624;
constexpr InterfaceID IID_ISWATCHDELETEUTILS = 0x1F22;
constexpr InterfaceID IID_IWORKSPACE = 0x2201;
constexpr InterfaceID IID_ISTROKESTYLEUTILS = 0x5A04;
constexpr InterfaceID IID_IDATALINK = 0x8C01;
constexpr InterfaceID IID_IDATALINKLIST = 0x8C08;
constexpr InterfaceID IID_ISCRATCHSTREAM = 0xBF34;
constexpr InterfaceID IID_ISWATCHUTILS = 0x16108;
constexpr InterfaceID IID_IFVXIMPORTPOLICYHELPER = 0x1B401;
constexpr InterfaceID IID_IDOMELEMENT = 0x1B402;
constexpr InterfaceID IID_IIDREGISTRY = 0x1B403;
constexpr InterfaceID IID_IFVXSCRIPTUTILS = 0x1B409;
constexpr InterfaceID IID_IFVXIMPORTCONTEXT = 0x1B40A;
constexpr InterfaceID IID_IFVXIMPORTPOLICY = 0x1B40B;
constexpr InterfaceID IID_IFVXEXPORTPOLICY = 0x1B40C;
constexpr InterfaceID IID_IOBJECTSTYLEDATA = 0x1B904;
constexpr InterfaceID IID_IOBJECTSTYLEUTILS = 0x1B90A;
constexpr InterfaceID IID_ILAYOUTUTILS = 0x1D03E;
// A workspace's resource containers: each is asked for by the number of its
// kind of resource.
constexpr InterfaceID IID_ISWATCHLIST = 0x1F02;
constexpr InterfaceID IID_ISTROKESTYLEGROUP = 0x5A05;
constexpr InterfaceID IID_IPARASTYLEGROUP = 0xCA0C;
constexpr InterfaceID IID_ICHARSTYLEGROUP = 0xCA0D;
constexpr InterfaceID IID_IOBJECTSTYLEGROUP = 0x1B924;
// Interfaces whose numbers the host chose.
constexpr InterfaceID IID_IFVXSERVICE = 0x00F00010;
constexpr InterfaceID IID_ICOMMAND = 0x00F00011;

// Classes with fixed numbers.
constexpr ClassID kStyleBoss = 0x0205;  // character and paragraph styles alike
constexpr ClassID kDeleteParaStyleCmdBoss = 0x0250;
constexpr ClassID kDeleteCharStyleCmdBoss = 0x0251;
constexpr ClassID kColorSwatchBoss = 0x1F05;
constexpr ClassID kTintSwatchBoss = 0x5503;
constexpr ClassID kGradientSwatchBoss = 0x5533;
constexpr ClassID kExcludedStrokeStyleBoss = 0x5A66;
constexpr ClassID kMixedInkSwatchBoss = 0x6E0B;
constexpr ClassID kDefaultFVXExportPolicyBoss = 0x19504;
constexpr ClassID kFVXImportContextBoss = 0x1952A;
constexpr ClassID kScratchStreamBoss = 0x1B404;
constexpr ClassID kObjectStyleBoss = 0x1B901;
constexpr ClassID kDeleteObjectStyleCmdBoss = 0x1B905;
// Classes whose numbers the host chose.
constexpr ClassID kDocumentBoss = 0x00F00110;
constexpr ClassID kDocWorkspaceBoss = 0x00F00111;
constexpr ClassID kCustomStrokeStyleBoss = 0x00F00112;
constexpr ClassID kBuiltInStrokeStyleBoss = 0x00F00113;
constexpr ClassID kGradientStopBoss = 0x00F00114;
constexpr ClassID kKinsokuTableBoss = 0x00F00115;
constexpr ClassID kDataLinkBoss = 0x00F00116;
// A delete command made without its UID data, for tests (CommandControls).
constexpr ClassID kBareDeleteObjectStyleCmdBoss = 0x00F00117;
constexpr ClassID kInkBoss = 0x00F00118;

// ---- Links and the reference index ----
// Interfaces with fixed numbers.
constexpr InterfaceID IID_IREFERENCEINDEX = 0x01AC;
constexpr InterfaceID IID_ILINK = 0x8C3C;
constexpr InterfaceID IID_ILINKRESOURCE = 0x8C3D;
constexpr InterfaceID IID_ILINKMANAGER = 0x8C41;
// Interfaces whose numbers the host chose.
constexpr InterfaceID IID_ILINKOBJECT = 0x00F00030;
constexpr InterfaceID IID_IUIDLISTDATA = 0x00F00031;
// A link's own persistent data, which names its resource and its object.
constexpr ImplementationID kLinkImpl = 0x8CA0;
// Classes whose numbers the host chose.
constexpr ClassID kLinkBoss = 0x00F00130;
constexpr ClassID kLinkResourceBoss = 0x00F00131;

// Services, by the number the service registry knows them by.
using ServiceID = uint32_t;
constexpr ServiceID kBuiltInStrokeStyleService = 0x6E01;
constexpr ServiceID kZEBResourceTypeService = 0x16304;

// The fixed operand of the stroke style delete operation.
constexpr uint32_t kStrokeStyleDeleteID = 0x5A29;
// The key under which a stroke style group finds its styles.
constexpr uint32_t kStrokeStyleKey = 0x5A42;

// ---- Scripting ----
// Interfaces with fixed numbers; the two states are IBoolData.
constexpr InterfaceID IID_IAPPLICATIONSCRIPTSTATE = 284;
constexpr InterfaceID IID_ISCRIPTUTILS = 0x770C;
constexpr InterfaceID IID_ISESSIONSCRIPTSTATE = 0x15A03;
constexpr InterfaceID IID_IFVXSCRIPTINGSESSION = 0x1B413;
// Interfaces whose numbers the host chose.
constexpr InterfaceID IID_ISCRIPTPROVIDER = 0x00F00004;
constexpr InterfaceID IID_ISCRIPTREQUESTDATA = 0x00F00005;
constexpr InterfaceID IID_ISCRIPTENGINE = 0x00F00006;
// The classes that answer script methods (ScriptProvider.h).
constexpr ServiceID kScriptProviderService = 0x00F00020;

// The plug-in identifier under which the host registers its own parts.
constexpr PluginID kHostPluginID = 0;

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_HOSTIDS_H_
