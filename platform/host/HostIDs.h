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

// The plug-in identifier under which the host registers its own parts.
constexpr PluginID kHostPluginID = 0;

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_HOSTIDS_H_
