// IUCFPackageUtils: the host's handle-based service for UCF packages.
//
// Create or open a package and get a handle; make entries and read them
// back as host streams; close (commit) or abort. Also: test a file for a
// package, set the package comment, pack a folder into a package file and
// unpack a package file into a folder. Every operation of every thread runs
// under one process-wide lock; the entry streams handed out are used
// outside it, one package from one thread at a time.
//
// Ownership: a handle belongs to the caller from the create or open call
// until ClosePackage or AbortPackage, which destroy it whatever they
// answer. Entry streams come with one reference, which the caller
// releases; each must be released (or closed) before its package is closed,
// so that its entry is complete when the package is committed.
//
// Errors come back through three channels: the out parameter of the create
// and open calls (written on failure only), the handle's fLastError (entry
// streams and HasEntry; written on failure only), and the answers of the
// other calls.
#ifndef SOURCE_COMPONENTS_ZEB_IUCFPACKAGEUTILS_H_
#define SOURCE_COMPONENTS_ZEB_IUCFPACKAGEUTILS_H_

#include <cstdint>

#include "platform/host/Files.h"
#include "platform/host/Stream.h"
#include "platform/host/Unknown.h"
#include "platform/host/WideString.h"
#include "platform/tqs/TqString.h"
#include "source/components/zeb/IUCFStreamProperty.h"
#include "source/components/zeb/ZEBIDs.h"

// The service's error values (3 and 6 are not used).
enum UCFError : uint32_t {
  kUCFErrorNone = 0,
  kUCFErrorFailed = 1,
  kUCFErrorBadArgument = 2,
  kUCFErrorInvalidPackage = 4,
  kUCFErrorIO = 5,
  kUCFErrorEntryNotFound = 7,
  kUCFErrorDirectoryExists = 8,
  kUCFErrorBadLocalHeader = 9,
  kUCFErrorUnsupported = 10,
};

class IUCFPackageUtils : public IQzUnknown {
 public:
  enum : InterfaceID { kDefaultIID = IID_IUCFPACKAGEUTILS };

  // The handle of one open package.
  class PackageRef {
   public:
    virtual ~PackageRef() = default;
    // 0 after a successful create or open; the error value of the last
    // failed operation that reports through the handle.
    uint32_t fLastError = kUCFErrorNone;
  };

  // Only for a host stream on a file (one that carries its file-stream data).
  virtual PackageRef* CreatePackageOnStream(IQzStream* stream, const vendra::tqs::TqString& mediaType,
                                            bool16 trackEntries, uint32_t* error) = 0;
  // A new package file in update, with its "mimetype"; trackEntries lists
  // the entries made through the handle in a "manifest.xml" at close.
  virtual PackageRef* CreatePackage(const FVFile& file, const vendra::tqs::TqString& mediaType,
                                    bool16 trackEntries, uint32_t* error) = 0;
  // method 0 stored, 8 deflated; properties may be null.
  virtual IQzStream* CreateEntryStream(PackageRef* package, const WideString& name,
                                       uint32_t method,
                                       const IUCFStreamProperty::Properties* properties) = 0;
  // Commits a package that was created, closes one that was opened.
  virtual uint32_t ClosePackage(PackageRef* package) = 0;
  // Drops every change of a created package; no "manifest.xml" is written.
  virtual uint32_t AbortPackage(PackageRef* package) = 0;
  virtual PackageRef* OpenPackageOnStream(IQzStream* stream, uint32_t* error) = 0;
  virtual PackageRef* OpenPackage(const FVFile& file, uint32_t* error) = 0;
  virtual IQzStream* OpenEntryStream(PackageRef* package, const WideString& name) = 0;
  // Packs every file below folder; overwrite replaces an existing package
  // file, which stays as it was until the new one is complete.
  virtual uint32_t PackDirectory(const FVFile& folder, const FVFile& packageFile,
                                 const WideString& mediaType, bool16 overwrite) = 0;
  // Writes every file entry below folder; a package with an entry name that
  // would lead out of folder writes nothing and answers 4.
  virtual uint32_t ExtractPackage(const FVFile& packageFile, const FVFile& folder) = 0;
  // True for a file entry; a directory or nothing is false.
  virtual bool16 HasEntry(PackageRef* package, const WideString& name) = 0;
  virtual bool16 IsValidPackage(const FVFile& file) = 0;
  // Has no effect; answers 0.
  virtual uint32_t Reserved() = 0;
  // Copies the file into a new deflated entry with its time, type and
  // creator; true when the whole file was copied.
  virtual bool16 AddFile(PackageRef* package, const FVFile& file, const WideString& name) = 0;
  // The package comment.
  virtual uint32_t SetPackageProperty(PackageRef* package, const WideString& text) = 0;

 protected:
  ~IUCFPackageUtils() = default;
};

#endif  // SOURCE_COMPONENTS_ZEB_IUCFPACKAGEUTILS_H_
