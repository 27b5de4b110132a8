// The temporary-file slot of a file entry: data written outside an update
// waits here until it is committed, and a plain copy of a compressed entry
// lives here so that a stream over it can seek.
//
// The slot knows the file by name, so the file may be closed and reopened
// (read and write, mode 3) any number of times until Remove(). Destroying
// the slot removes the file.
#ifndef PKG_ZIP_ZIPPKGTEMPFILE_H_
#define PKG_ZIP_ZIPPKGTEMPFILE_H_

#include <memory>

#include "pkg/IPkgFileSystem.h"

namespace pkg::zip {

class ZipPkgTempFile {
 public:
  // file_system: the owning package's file system; not owned.
  explicit ZipPkgTempFile(IPkgFileSystem* file_system) : file_system_(file_system) {}
  ~ZipPkgTempFile();
  ZipPkgTempFile(const ZipPkgTempFile&) = delete;
  ZipPkgTempFile& operator=(const ZipPkgTempFile&) = delete;

  // Makes a new temporary file and keeps it open. copy: the file is to hold
  // a copy of the entry's committed data.
  void Create(bool copy);
  // The open file (reopened by name when closed), or none when there is no
  // temporary file, or when it holds a copy and force is false.
  std::shared_ptr<IPkgFSFile> GetFile(bool force);
  // Closes the handle; the file and its name stay.
  void Close();
  // Closes and deletes the file and forgets its name.
  void Remove();

  bool Exists() const { return name_ != nullptr; }
  bool IsOpen() const { return file_ != nullptr; }
  bool IsCopy() const { return copy_; }
  void SetCopy(bool copy) { copy_ = copy; }
  const std::shared_ptr<IPkgFSFileName>& GetFileName() const { return name_; }

 private:
  IPkgFileSystem* file_system_;
  bool copy_ = false;
  std::shared_ptr<IPkgFSFile> file_;
  std::shared_ptr<IPkgFSFileName> name_;
};

}  // namespace pkg::zip

#endif  // PKG_ZIP_ZIPPKGTEMPFILE_H_
