// Errors of the UCF package library.
//
// Every failure inside the library is thrown as a PackageException carrying a
// PackageErrorCode; failures of the C runtime's file calls are thrown as a
// PackageIOException with code kErrRuntime and the runtime's own error text.
// The library returns no error codes. Callers catch PackageException (or
// std::exception) and read GetErrorCode() and what().
#ifndef PKG_PACKAGEEXCEPTION_H_
#define PKG_PACKAGEEXCEPTION_H_

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace pkg {

// The library's error codes. Their messages are fixed texts (see
// PackageErrorMessage); stored files and callers rely on the numbers.
enum PackageErrorCode : int32_t {
  kErrNone = 0,
  kErrOutOfMemory = 1,
  kErrCdhShortRead = 2,
  kErrBadCdhSignature = 3,
  kErrFileNameRead = 4,
  kErrExtraFieldRead = 5,
  kErrCommentRead = 6,
  kErrFileSizeTooBig = 7,
  kErrBadLfhSignature = 8,
  kErrTooManyCdEntries = 9,
  kErrEcdRead = 10,
  kErrEcdNotFound = 11,
  kErrZip64LocatorRead = 12,
  kErrBadZip64LocatorSignature = 13,
  kErrZip64EcdRead = 14,
  kErrBadZip64EcdSignature = 15,
  kErrSplitZip = 16,
  kErrPackageAlreadyOpen = 17,  // raised when a written local header cannot take its final sizes
  kErrBadLfhSize = 18,
  kErrNotImplemented = 19,
  kErrNotValidPackage = 20,
  kErrEntryNotFound = 21,
  kErrBadArgument = 22,
  kErrUnsupportedOperation = 23,
  kErrIllegalState = 24,
  kErrDirectoryExists = 25,
  kErrOpenWriteOnly = 26,
  kErrDeflateWrite = 27,
  kErrNotInUpdate = 28,
  kErrWritingFile = 29,
  kErrClosingPackageFile = 30,
  kErrDecompressing = 31,
  kErrCompressing = 32,
  kErrOpenModeInputOnly = 33,
  kErrOpenModeInvalid = 34,
  kErrUpdateInProgress = 35,
  kErrUpdateRequiresWrite = 36,
  kErrUpdateNotInProgress = 37,
  kErrOpeningFile = 38,
  kErrOpeningTempFile = 39,
  kErrReadingFile = 40,
  kErrSeeking = 41,
  kErrTelling = 42,
  kErrFlushing = 43,
  kErrTruncating = 44,
  kErrConformance = 45,
  kErrInvalidMimetype = 46,
  kErrMissingMimetype = 47,
  kErrCreatingTempFile = 48,
  kErrDeletingTempFile = 49,
  kErrRuntime = 50,  // a C runtime failure; its message is the runtime's text
};

// The table text of a code; codes outside 0..49 (compared as unsigned) give
// the "UNKNOWN Error Code" text. The result has static storage.
const char* PackageErrorMessage(int32_t code);

class PackageException : public std::exception {
 public:
  explicit PackageException(int32_t code);
  PackageException(const PackageException&) = default;
  PackageException& operator=(const PackageException&) = default;
  ~PackageException() override;

  const char* what() const noexcept override;
  virtual int32_t GetErrorCode() const noexcept;

 protected:
  // A message owned by the exception, with no table text.
  PackageException(int32_t code, std::string message);

 private:
  const char* static_message_;  // table text, never owned; null when message_ holds the text
  std::string message_;
  int32_t code_;
};

// Marks failures that come from reading or writing files.
class PackageIOException : public PackageException {
 public:
  explicit PackageIOException(int32_t code) : PackageException(code) {}

  // Code kErrRuntime with the C runtime's text for errnum, copied so that a
  // later runtime call cannot change what the catcher reads.
  static PackageIOException FromErrno(int errnum);

 private:
  PackageIOException(int32_t code, std::string message)
      : PackageException(code, std::move(message)) {}
};

// Throws the code as the library does: codes that come from reading or
// writing files (2-6, 8-10, 12-15, 29, 48) as PackageIOException, every
// other code as PackageException.
[[noreturn]] void ThrowPackageError(int32_t code);

// Throws PackageIOException::FromErrno(errnum).
[[noreturn]] void ThrowRuntimeError(int errnum);

}  // namespace pkg

#endif  // PKG_PACKAGEEXCEPTION_H_
