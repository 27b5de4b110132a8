// The host's transfer bytes over one entry stream of a UCF package.
//
// The UCF service makes one on a library entry stream, opens it for reading
// or writing and hands it, owned, to the holder of a host stream object.
// Library failures never reach the host stream: they end the call with its
// failure answer and show in GetStreamState (2). A write the library could
// not take answers 0. A writer's failures, the failure to finish its entry
// at Close included, are also told to its failure slot, which the service
// shares with the package's handle, so that a commit refuses the package.
#ifndef SOURCE_COMPONENTS_ZEB_UCFXFERBYTES_H_
#define SOURCE_COMPONENTS_ZEB_UCFXFERBYTES_H_

#include <atomic>
#include <cstdint>
#include <memory>

#include "pkg/IPkgStream.h"
#include "platform/host/Stream.h"

// The first failure of any writer of one package: its library code, or
// kFailedOutsideLibrary; 0 while there was none.
class UCFWriteFailures {
 public:
  static constexpr int32_t kFailedOutsideLibrary = -1;
  void Record(int32_t code) {
    int32_t none = 0;
    first_.compare_exchange_strong(none, code == 0 ? kFailedOutsideLibrary : code);
  }
  int32_t First() const { return first_.load(); }

 private:
  std::atomic<int32_t> first_{0};
};

class UCFXferBytes : public IXferBytes {
 public:
  UCFXferBytes() = default;
  // Closes the stream, then lets it go.
  ~UCFXferBytes() override;
  UCFXferBytes(const UCFXferBytes&) = delete;
  UCFXferBytes& operator=(const UCFXferBytes&) = delete;

  // mode: the library's bits, 1 read, 2 write (read wins when both are set).
  void Open(std::shared_ptr<pkg::IPkgStream> stream, uint32_t mode);
  // Where a writer tells of its failures; none by default.
  void SetFailureSlot(std::shared_ptr<UCFWriteFailures> slot) { fFailures = std::move(slot); }
  // Finishes the entry; a failure leaves the object open and Failed set.
  void Close();

  uint32_t Read(void* buffer, uint32_t count) override;
  uint32_t Write(const void* buffer, uint32_t count) override;
  // Reading: moves and answers the new position. Writing: answers the
  // bytes written so far without moving. -1 when closed or failed.
  int64_t Seek(int64_t offset, SeekFrom origin) override;
  void Flush() override;
  // 1 at the end of the entry, else 2 when the stream failed, else 0.
  uint32_t GetStreamState() override;

  pkg::IPkgStream* GetStream() const { return fStream.get(); }
  bool IsValid() const { return fValid; }
  // The library failed somewhere on this stream: the entry is not sound.
  bool Failed() const { return fFailed; }

 private:
  // Runs a library call with the stream's failures raised, so that their
  // codes are known; false when it failed.
  template <class Call>
  bool Attempt(Call call);
  void MarkFailed(int32_t code);

  std::shared_ptr<pkg::IPkgStream> fStream;
  uint32_t fOpenMode = 0;
  bool16 fValid = kFalse;
  bool16 fReading = kFalse;
  bool fFailed = false;
  std::shared_ptr<UCFWriteFailures> fFailures;
};

#endif  // SOURCE_COMPONENTS_ZEB_UCFXFERBYTES_H_
