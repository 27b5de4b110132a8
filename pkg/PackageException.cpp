/*
 * Turns numeric error codes into fixed message texts and into exceptions of the matching class.
 * ThrowPackageError picks the class by code, and the exception's constructor looks its text up
 * through PackageErrorMessage. C runtime failures take the other path: ThrowRuntimeError builds
 * the exception with FromErrno, which carries its own copy of the runtime's text instead of a
 * table entry.
 */
#include "pkg/PackageException.h"

#include <string.h>

namespace pkg {
namespace {

#define PKG_MSG(text) "PKGLIB SAMPLE ERROR MESSAGE: " text

// Indexed directly by error code, so the order must follow PackageErrorCode: entry 0 is "NONE" and
// entry 29 is "Error Writing File". An entry put in the wrong place shifts the text of each code
// after it.
constexpr const char* kMessages[] = {
    PKG_MSG("NONE"),
    PKG_MSG("Out of Memory"),
    PKG_MSG("Couldn't read all bytes of CDH"),
    PKG_MSG("Bad CDH signature"),
    PKG_MSG("Could not read file name"),
    PKG_MSG("Could not read extra field"),
    PKG_MSG("Could not read file comment"),
    PKG_MSG("file size too big"),
    PKG_MSG("Bad LFH signature"),
    PKG_MSG("Too many CD entries"),
    PKG_MSG("Could not read ECD"),
    PKG_MSG("Could not find ECD"),
    PKG_MSG("Could not read Zip64 ECDL"),
    PKG_MSG("Bad Zip64 ECDL signature"),
    PKG_MSG("Could not read Zip64 ECD"),
    PKG_MSG("Bad Zip64 ECD signature"),
    PKG_MSG("Detected a Split Zip file"),
    PKG_MSG("Package already open"),
    PKG_MSG("Bad LFH size value"),
    PKG_MSG("NOT Implemented"),
    PKG_MSG("Not a Valid Package file"),
    PKG_MSG("Package Entry not found"),
    PKG_MSG("Client Error Bad Argument"),
    PKG_MSG("Client Error Unsupported Operation"),
    PKG_MSG("Package in Illegal State"),
    PKG_MSG("Directory Already Exists"),
    PKG_MSG("Package Open Write-Only"),
    PKG_MSG("Write DEFLATE Operation FAILED"),
    PKG_MSG("Package not in update"),
    PKG_MSG("Error Writing File"),
    PKG_MSG("Error Closing Package File"),
    PKG_MSG("Error Decompressing File"),
    PKG_MSG("Error Compressing File"),
    PKG_MSG("Open mode is input only"),
    PKG_MSG("Open mode is invalid"),
    PKG_MSG("Update already in progress"),
    PKG_MSG("Update requires write"),
    PKG_MSG("Update not in progress"),
    PKG_MSG("Error Opening File"),
    PKG_MSG("Error Opening Temp File"),
    PKG_MSG("Error Reading File"),
    PKG_MSG("Error Seeking"),
    PKG_MSG("Error Telling"),
    PKG_MSG("Error Flushing"),
    PKG_MSG("Error Truncating"),
    PKG_MSG("Conformance Violation"),
    PKG_MSG("Invalid mimetype file"),
    PKG_MSG("Missing mimetype file"),
    PKG_MSG("Error Creating Temp File"),
    PKG_MSG("Error Deleting Temp File"),
};
constexpr const char* kUnknown = PKG_MSG("UNKNOWN Error Code");

#undef PKG_MSG

// Catches a code added without its text, or the reverse; it cannot notice two entries swapped.
static_assert(sizeof(kMessages) / sizeof(kMessages[0]) == kErrRuntime);

// Decides the exception class in ThrowPackageError. Code 29 gives a PackageIOException, while code
// 40 is not listed and gives a plain PackageException.
bool IsFileCode(int32_t code) {
  switch (code) {
    case kErrCdhShortRead:
    case kErrBadCdhSignature:
    case kErrFileNameRead:
    case kErrExtraFieldRead:
    case kErrCommentRead:
    case kErrBadLfhSignature:
    case kErrTooManyCdEntries:
    case kErrEcdRead:
    case kErrZip64LocatorRead:
    case kErrBadZip64LocatorSignature:
    case kErrZip64EcdRead:
    case kErrBadZip64EcdSignature:
    case kErrWritingFile:
    case kErrCreatingTempFile:
      return true;
    default:
      return false;
  }
}

}  // namespace

const char* PackageErrorMessage(int32_t code) {
  // A negative code becomes a huge unsigned number, so one comparison covers both ends: -1 turns
  // into 4294967295 and gets the unknown text, as does 50.
  auto index = static_cast<uint32_t>(code);
  return index < static_cast<uint32_t>(kErrRuntime) ? kMessages[index] : kUnknown;
}

PackageException::PackageException(int32_t code)
    : static_message_(PackageErrorMessage(code)), code_(code) {}

PackageException::PackageException(int32_t code, std::string message)
    : static_message_(nullptr), message_(std::move(message)), code_(code) {}

PackageException::~PackageException() = default;

const char* PackageException::what() const noexcept {
  // Chosen at each call rather than stored as a pointer into message_, so a copied exception
  // returns text from its own string.
  return static_message_ != nullptr ? static_message_ : message_.c_str();
}

int32_t PackageException::GetErrorCode() const noexcept { return code_; }

PackageIOException PackageIOException::FromErrno(int errnum) {
  char buf[256];
  // The GNU form may return a static text instead of filling buf.
  const char* text = strerror_r(errnum, buf, sizeof buf);
  // The string constructor copies the text before buf goes out of scope.
  return PackageIOException(kErrRuntime, text != nullptr ? text : "");
}

void ThrowPackageError(int32_t code) {
  if (IsFileCode(code)) throw PackageIOException(code);
  throw PackageException(code);
}

void ThrowRuntimeError(int errnum) { throw PackageIOException::FromErrno(errnum); }

}  // namespace pkg
