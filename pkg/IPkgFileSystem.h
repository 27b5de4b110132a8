// The file-system layer of the UCF package library.
//
// The library never touches files directly: package files, update targets
// and temporary files are reached through these three interfaces, so a
// caller may give a package a file system of its own (one whose files
// cannot seek, say). BasePkgFileSystem is the library's implementation.
//
// Files and file names are handed out through shared pointers; a file is
// closed at the latest when its last holder lets it go. Every failure is a
// PackageException; C runtime failures carry code kErrRuntime and the
// runtime's text.
#ifndef PKG_IPKGFILESYSTEM_H_
#define PKG_IPKGFILESYSTEM_H_

#include <cstdint>
#include <memory>
#include <string>

#include "pkg/PkgOpenMode.h"

namespace pkg {

class IPkgFileSystem;

// A UTF-8 path bound to the file system it belongs to.
class IPkgFSFileName {
 public:
  virtual ~IPkgFSFileName() = default;
  virtual IPkgFileSystem* GetFileSystem() const = 0;
  virtual std::string GetName() const = 0;
};

class IPkgFSFileCommon {
 public:
  virtual ~IPkgFSFileCommon() = default;
  virtual uint32_t GetOpenMode() const = 0;
  virtual void Close() = 0;
  // Reads up to count bytes; fewer, or 0 at the end, is no error.
  virtual uint32_t Read(void* buffer, int32_t count) = 0;
  // Writes all count bytes or throws (kErrWritingFile for a short write).
  virtual void Write(const void* buffer, int32_t count) = 0;
  virtual void Seek(int64_t offset, int origin) = 0;  // kPkgSeekBegin/Current/End
  virtual int64_t Tell() = 0;
  virtual void Flush() = 0;
  virtual void Truncate(int64_t length) = 0;
  virtual uint32_t GetCapabilities() const = 0;
  virtual bool CanSeek() const { return (GetCapabilities() & kPkgCapSeek) != 0; }
};

class IPkgFSFile : public IPkgFSFileCommon {
 public:
  virtual IPkgFileSystem* GetFileSystem() const = 0;
  virtual std::shared_ptr<IPkgFSFileName> GetFileName() const = 0;
};

class IPkgFileSystem {
 public:
  virtual std::shared_ptr<IPkgFSFile> OpenFile(const std::shared_ptr<IPkgFSFileName>& name,
                                               uint32_t mode) = 0;
  // A new, open file in the temporary folder, with open mode 19.
  virtual std::shared_ptr<IPkgFSFile> CreateTempFile() = 0;
  // The same as OpenFile; entries and streams reopen temporary files with it.
  virtual std::shared_ptr<IPkgFSFile> ReopenFile(const std::shared_ptr<IPkgFSFileName>& name,
                                                 uint32_t mode) = 0;
  // Deletes the file; the outcome is not reported.
  virtual void RemoveFile(const std::shared_ptr<IPkgFSFileName>& name) = 0;
  // A name on the path; nothing on disk is touched.
  virtual std::shared_ptr<IPkgFSFileName> MakeFileName(const std::string& utf8_path) = 0;
  virtual ~IPkgFileSystem() = default;

  // A new, empty, private (0600) file in the folder of `name`, open with
  // mode 19, so that a package written whole into it can be renamed onto
  // `name` by MoveIntoPlace. Code 19 (not implemented) for a file system
  // that cannot; a package then writes into `name` itself.
  virtual std::shared_ptr<IPkgFSFile> CreateFileBeside(
      const std::shared_ptr<IPkgFSFileName>& name);
  // Renames the closed file `from`, made by CreateFileBeside, onto `to`,
  // replacing a file there, once it is on the disk. The file that lands
  // keeps the permissions of the regular file it replaces; a new one gets
  // what the user's umask gives a new file (0666 & ~umask). Code 19 by
  // default.
  virtual void MoveIntoPlace(const std::shared_ptr<IPkgFSFileName>& from,
                             const std::shared_ptr<IPkgFSFileName>& to);
};

}  // namespace pkg

#endif  // PKG_IPKGFILESYSTEM_H_
