// The plug-in's host stream objects: ZEBImportStream reads and
// ZEBExportStream writes through the transfer bytes that their object's
// holder owns (ZEBStreamAdapters.h puts a library stream there).
//
// Open takes the transfer bytes from the holder and keeps them without
// owning them; the holder deletes them with the object. A short transfer
// sets the stream's state as the host's stream bases do.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBSTREAMS_H_
#define SOURCE_COMPONENTS_ZEB_ZEBSTREAMS_H_

#include "platform/host/Stream.h"

class ZEBImportStream final : public CStreamRead {
 public:
  explicit ZEBImportStream(IQzUnknown* boss) : CStreamRead(boss) {}
};

class ZEBExportStream final : public CStreamWrite {
 public:
  explicit ZEBExportStream(IQzUnknown* boss) : CStreamWrite(boss) {}
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBSTREAMS_H_
