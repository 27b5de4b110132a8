// Bridges between the host's streams and the library's, in both directions.
//
// A library stream over a host stream holds its own reference to the host
// stream. A host stream over a library stream is a stream object of the
// plug-in (kZEBImportStreamBoss or kZEBExportStreamBoss) whose transfer
// bytes hold the library stream: the library stream is released only when
// the last reference to the host stream goes, and for a package entry that
// is what finishes the entry. Seek origins are translated on the way
// (library 0, 1, 2 = host 1, 2, 4). Short transfers show in the stream
// state on both sides: a library reader can tell a failed host read from
// the end, and a host reader sees the end (1) and a short write (2).
#ifndef SOURCE_COMPONENTS_ZEB_ZEBSTREAMADAPTERS_H_
#define SOURCE_COMPONENTS_ZEB_ZEBSTREAMADAPTERS_H_

#include "platform/host/Stream.h"
#include "zeblib/SmartPtr.h"
#include "zeblib/Stream.h"

namespace zeb {

// Null for a null stream, or one that moves bytes the other way: the host
// moves them with one call for both directions, so reading a write stream
// would write into it.
zeblib::SmartPtr<zeblib::InputStream> CreateZEBLibInputStreamForQzStream(IQzStream* stream);
zeblib::SmartPtr<zeblib::OutputStream> CreateZEBLibOutputStreamForQzStream(IQzStream* stream);

// An open host stream with one reference for the caller; null for a null
// stream or when no stream object can be made.
IQzStream* CreateQzStreamForZEBLibInputStream(zeblib::InputStream* stream);
IQzStream* CreateQzStreamForZEBLibOutputStream(zeblib::OutputStream* stream);

// An open stream object of `cls` over `xferBytes`, which the object owns
// from then on; they are deleted here when no stream comes of them.
IQzStream* CreateQzStreamForXferBytes(ClassID cls, IXferBytes* xferBytes);

}  // namespace zeb

#endif  // SOURCE_COMPONENTS_ZEB_ZEBSTREAMADAPTERS_H_
