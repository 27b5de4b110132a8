// One open UCF package: a ZIP archive whose entries are reached by path,
// read through entry streams and changed inside an update.
//
// Typical use: open or create the package through the factory
// (ZipPackageFactory.h); BeginUpdate; GetFile(path, false); OpenStream for
// writing, write, Close; repeat; CommitUpdate; Close. Changes made outside
// an update wait in temporary files and are written by the next update (or
// Save). Every failure is a PackageException; every operation but the
// destructor, GetClientOptions, GetConformanceError and GetOption raises
// kErrIllegalState once the package is closed.
//
// Paths given to the package are canonicalised (ZipPackageFactory::
// CanonicalizePath); directory names end with '/'. Packages are held by
// shared pointers; the last holder destroys the package. One package is used
// by one thread at a time.
#ifndef PKG_IPACKAGE_H_
#define PKG_IPACKAGE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pkg/IPkgEntry.h"
#include "pkg/IPkgEntryIterator.h"

namespace pkg {

class IPkgClientOptions;
class IPkgFSFile;
class IPkgFSFileName;
class IPkgFileSystem;

class IPackage {
 public:
  virtual ~IPackage() = default;

  // current true: the mode the package file was opened with; false: the
  // mode of the update target.
  virtual uint32_t GetOpenMode(bool current) const = 0;
  // Given to new file entries; 8 at construction, stored unchecked
  // (0xFFFFFFFF means 8).
  virtual void SetDefaultCompressionMethod(uint32_t method) = 0;
  virtual uint32_t GetDefaultCompressionMethod() const = 0;
  virtual bool IsModified() const = 0;

  // Update cycle. Codes: 35 an update is already in progress, 37 none is,
  // 36 a target mode without the out bit, 22 a target that is the package's
  // own file.
  virtual void BeginUpdateToFile(const std::shared_ptr<IPkgFSFileName>& name, uint32_t mode) = 0;
  virtual void BeginUpdateToPath(const std::string& path, uint32_t mode) = 0;
  virtual void BeginUpdate() = 0;
  virtual void Save() = 0;
  virtual void CommitUpdate() = 0;
  virtual void AbortUpdate() = 0;
  virtual void SaveAsFile(const std::shared_ptr<IPkgFSFileName>& name, uint32_t mode) = 0;
  virtual void SaveAsPath(const std::string& path, uint32_t mode) = 0;
  virtual void Close() = 0;
  virtual void DoClose() = 0;

  // kPkgEntryNone, kPkgEntryFile or kPkgEntryDirectory.
  virtual uint32_t GetEntryTypeRelative(const std::string& path,
                                        const std::shared_ptr<IPkgDirectory>& dir) = 0;
  virtual uint32_t GetEntryType(const std::string& path) = 0;
  // Made when absent unless must_exist (then kErrEntryNotFound); a
  // directory where a file is asked, or the reverse, is
  // kErrUnsupportedOperation.
  virtual std::shared_ptr<IPkgFile> GetFileRelative(const std::string& path,
                                                    const std::shared_ptr<IPkgDirectory>& dir,
                                                    bool must_exist) = 0;
  virtual std::shared_ptr<IPkgFile> GetFile(const std::string& path, bool must_exist) = 0;
  virtual std::shared_ptr<IPkgDirectory> GetDirectoryRelative(
      const std::string& path, const std::shared_ptr<IPkgDirectory>& dir, bool must_exist) = 0;
  virtual std::shared_ptr<IPkgDirectory> GetDirectory(const std::string& path,
                                                      bool must_exist) = 0;
  virtual std::shared_ptr<IPkgDirectory> GetRootDirectory() = 0;

  virtual std::string GetPackagePath() = 0;
  virtual std::shared_ptr<IPkgFSFile> GetPackageFile() = 0;
  // Writes the stored "mimetype" entry (up to the text's first NUL).
  virtual void SetMimeType(const std::string& media_type) = 0;
  // The first word of "mimetype", or empty when there is none.
  virtual std::string GetMimeType() = 0;
  // Package-level properties: PkgPropZipComment (at most 65534 bytes),
  // other keys are XML-kept and refused for the package itself.
  virtual std::string GetProperty(uint32_t key) = 0;
  virtual void SetProperty(uint32_t key, const std::string& value) = 0;

  virtual IPkgClientOptions* GetClientOptions() const = 0;
  // 0, kErrInvalidMimetype (not stored first) or kErrMissingMimetype,
  // found at load.
  virtual uint32_t GetConformanceError() const = 0;
  // The names of the records the entry iterators leave out, since a lookup
  // of them would reach another record or none: a later record of a name
  // already listed, or a name the lookup rewrites ("../a", "/a", "a//b").
  // A caller that copies or unpacks the package can tell it is not whole.
  virtual std::vector<std::string> GetUnlistedEntryNames() = 0;
  virtual uint32_t GetOption(uint32_t id) const = 0;
  // dir may be null (the whole package); a non-empty pattern is
  // kErrNotImplemented.
  virtual std::shared_ptr<IPkgEntryIteratorImpl> GetEntryIterator(
      const std::shared_ptr<IPkgDirectory>& dir, const std::string& pattern) = 0;
};

}  // namespace pkg

#endif  // PKG_IPACKAGE_H_
