/*
 * Carries the host's reads, writes and seeks to a package entry stream and turns thrown failures
 * into plain answers. Open sets the direction, which decides whether Read or Write does anything;
 * the library calls that can throw run inside Attempt. A failure goes to MarkFailed, which sets
 * the bad bit, and that bit makes later reads, writes, seeks and flushes give up early.
 */
#include "source/components/zeb/UCFXferBytes.h"

#include <exception>
#include <ios>

#include "pkg/PackageException.h"
#include "pkg/PkgOpenMode.h"
#include "source/components/zeb/ZEBAssert.h"

namespace {

std::ios_base::seekdir Direction(SeekFrom origin, bool& known) {
  known = true;
  switch (origin) {
    case kSeekFromStart: return std::ios_base::beg;
    case kSeekFromCurrent: return std::ios_base::cur;
    case kSeekFromEnd: return std::ios_base::end;
  }
  // Seek then skips the move and answers the position where the stream already stands.
  known = false;
  return std::ios_base::cur;
}

}  // namespace

UCFXferBytes::~UCFXferBytes() {
  Close();
  fStream.reset();
}

void UCFXferBytes::Open(std::shared_ptr<pkg::IPkgStream> stream, uint32_t mode) {
  fStream = std::move(stream);
  fOpenMode = mode;
  if ((fOpenMode & pkg::kPkgModeIn) != 0) {
    ZEB_ASSERT((fOpenMode & pkg::kPkgModeOut) == 0, "kFalse == (fOpenMode & ios::out)");
    fReading = kTrue;
  } else if ((fOpenMode & pkg::kPkgModeOut) != 0) {
    fReading = kFalse;
  } else {
    ZEB_ASSERT(false, "Unknown open mode");
  }
  fValid = kTrue;
}

void UCFXferBytes::MarkFailed(int32_t code) {
  fFailed = true;
  // Only a writer reports to the slot, so a failed read does not count against the package.
  if (!fReading && fFailures) fFailures->Record(code);
  if (!fStream) return;
  // The mask is cleared first because setting the bad bit while it is raised would throw out of
  // this handler.
  fStream->exceptions(std::ios_base::goodbit);
  fStream->setstate(std::ios_base::badbit);
}

template <class Call>
bool UCFXferBytes::Attempt(Call call) {
  try {
    // With the bad bit raised, the stream passes the library's own
    // exception on instead of swallowing it.
    fStream->exceptions(std::ios_base::badbit);
    // Not reached when the stream is already bad: raising the mask above throws at once, and that
    // counts as a failure outside the library.
    call();
    fStream->exceptions(std::ios_base::goodbit);
    return true;
  } catch (const pkg::PackageException& e) {
    MarkFailed(e.GetErrorCode());
  } catch (const std::exception&) {
    MarkFailed(UCFWriteFailures::kFailedOutsideLibrary);
  }
  return false;
}

void UCFXferBytes::Close() {
  if (!fStream || !fValid) return;
  // After a success fValid is false, so the destructor's Close does nothing for an entry that was
  // closed before.
  if (Attempt([&] { fStream->Close(); })) fValid = kFalse;
}

uint32_t UCFXferBytes::Read(void* buffer, uint32_t count) {
  if (!fValid || !fReading || !fStream) return 0;
  // For a 10-byte entry, reads of 8 answer 8, then 2 with the end bit set, then 0 until a Seek
  // clears that bit.
  if (fStream->eof() || fStream->bad()) return 0;
  std::streamsize got = 0;
  Attempt([&] {
    fStream->read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
    got = fStream->gcount();
  });
  return static_cast<uint32_t>(got);
}

uint32_t UCFXferBytes::Write(const void* buffer, uint32_t count) {
  if (!fValid || fReading || !fStream || fStream->bad()) return 0;
  const bool written = Attempt([&] {
    fStream->write(static_cast<const char*>(buffer), static_cast<std::streamsize>(count));
  });
  // All or nothing: a fail bit set without an exception also answers 0.
  return written && !fStream->fail() ? count : 0;
}

int64_t UCFXferBytes::Seek(int64_t offset, SeekFrom origin) {
  if (!fValid || !fStream || fStream->bad()) return -1;
  std::streamoff position = -1;
  const bool moved = Attempt([&] {
    if (!fReading) {
      position = fStream->tellp();
      return;
    }
    // A short read left the fail bit, which would make every seek fail.
    fStream->clear();
    bool known = false;
    const std::ios_base::seekdir way = Direction(origin, known);
    if (known) fStream->seekg(offset, way);
    // A refused seek answers -1 but is not a stream failure: clearing the bits keeps the entry
    // readable.
    if (fStream->fail()) {
      fStream->clear();
      return;
    }
    position = fStream->tellg();
  });
  return moved && position >= 0 ? static_cast<int64_t>(position) : -1;
}

void UCFXferBytes::Flush() {
  if (!fValid || fReading || !fStream || fStream->bad()) return;
  Attempt([&] { fStream->flush(); });
}

uint32_t UCFXferBytes::GetStreamState() {
  if (!fStream) return kStreamStateFailure;
  if (fStream->eof()) return kStreamStateEOF;
  if (fStream->bad() || fFailed) return kStreamStateFailure;
  return kStreamStateGood;
}
