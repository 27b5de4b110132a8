/*
 * Reads and writes the properties of a package entry through the host stream object that is open
 * on it. Each public call checks its argument, lets Entry() walk from holder to transfer bytes to
 * library stream to entry, and passes the result to OnEntry, which runs the step under the lock
 * and turns a thrown failure into 1.
 */
#include "source/components/zeb/UCFStreamProperty.h"

#include <exception>

#include "pkg/IPkgStream.h"
#include "platform/host/HostIDs.h"
#include "platform/host/Stream.h"
#include "source/components/zeb/UCFEntryProperties.h"
#include "source/components/zeb/UCFLock.h"
#include "source/components/zeb/UCFXferBytes.h"
#include "source/components/zeb/ZEBRegistration.h"

namespace {

constexpr uint32_t kDone = 0;
constexpr uint32_t kFailed = 1;

// Runs `step` on the entry under the service's lock (the properties
// document is read by the parser the packages share); 1 without an entry
// or after a failure.
template <class Step>
uint32_t OnEntry(pkg::IPkgFile* entry, Step step) {
  if (!entry) return kFailed;
  try {
    // Taken inside the try, so a failure to lock also answers 1, and unwinding releases it before
    // the handler runs.
    zeb::UCFServiceLock lock(zeb::UCFServiceMutex());
    step(*entry);
    return kDone;
  } catch (const std::exception&) {
    return kFailed;
  }
}

}  // namespace

pkg::IPkgFile* UCFStreamProperty::Entry() {
  host::QPtr<IXferBytesHolder> holder(this, IID_IXFERBYTESHOLDER);
  // A holder may carry another kind of IXferBytes; the cast then gives null, which the steps below
  // pass on.
  auto* bytes = holder ? dynamic_cast<UCFXferBytes*>(holder->GetXferBytes()) : nullptr;
  pkg::IPkgStream* stream = bytes ? bytes->GetStream() : nullptr;
  return stream ? stream->GetFile() : nullptr;
}

uint32_t UCFStreamProperty::SetProperties(const Properties* properties) {
  if (!properties) return kFailed;
  return OnEntry(Entry(), [&](pkg::IPkgFile& entry) { zeb::WriteXmlEntryProperties(entry, *properties); });
}

uint32_t UCFStreamProperty::GetEntryProperties(Properties* properties) {
  if (!properties) return kFailed;
  *properties = Properties{};
  return OnEntry(Entry(), [&](pkg::IPkgFile& entry) { zeb::ReadZipEntryProperties(entry, *properties); });
}

uint32_t UCFStreamProperty::GetProperties(Properties* properties) {
  if (!properties) return kFailed;
  *properties = Properties{};
  return OnEntry(Entry(), [&](pkg::IPkgFile& entry) { zeb::ReadXmlEntryProperties(entry, *properties); });
}

ZEB_REGISTER_IMPLEMENTATION(UCFStreamProperty, kUCFStreamPropertyImpl);
