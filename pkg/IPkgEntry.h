// Entries of a package: files, which carry data, and directories, whose
// names end with '/'. The root directory is named "/".
//
// Names are UTF-8 paths without a leading '/', handed out exactly as stored
// in the archive. This library does not make names read from an archive
// safe: "../x", "/abs", "C:\x" or names with NUL come back as stored. Code
// that writes files from entry names must check them itself (refuse absolute
// names, drive letters, backslashes and ".." segments).
//
// Entries are reference counted (AddRef/Release, not atomic). Handles are
// shared pointers whose deleter gives the reference back through Release;
// never delete an entry. The package keeps the first reference of every
// entry it made. An entry that outlives its package is detached: its
// operations then raise kErrIllegalState.
#ifndef PKG_IPKGENTRY_H_
#define PKG_IPKGENTRY_H_

#include <cstdint>
#include <memory>
#include <string>

namespace pkg {

class IPackage;
class IPkgFile;
class IPkgDirectory;
class IPkgStream;

// Entry types, as GetType and IPackage::GetEntryType report them.
enum PkgEntryType : uint32_t {
  kPkgEntryNone = 0,
  kPkgEntryFile = 1,
  kPkgEntryDirectory = 2,
};

// Compression methods an entry may be given.
constexpr uint32_t kPkgMethodStored = 0;
constexpr uint32_t kPkgMethodDeflated = 8;

class IPkgEntry {
 public:
  virtual void Remove() = 0;
  virtual bool IsRemoved() const = 0;
  virtual bool IsModified() const = 0;
  // 0 or 8; anything else is kErrBadArgument.
  virtual void SetCompressionMethod(uint32_t method) = 0;
  virtual uint32_t GetCompressionMethod() const = 0;
  virtual std::string GetName() const = 0;
  virtual void* GetReserved() const = 0;  // always null
  virtual IPackage* GetPackage() const = 0;
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  virtual uint32_t GetType() const = 0;
  // The wrong kind is kErrUnsupportedOperation.
  virtual std::shared_ptr<IPkgFile> AsFile() = 0;
  virtual std::shared_ptr<IPkgDirectory> AsDirectory() = 0;

 protected:
  virtual ~IPkgEntry() = default;
};

class IPkgDirectory : public virtual IPkgEntry {
 public:
  // Makes a directory that the archive does not hold (or that was removed)
  // exist; an existing one is kErrDirectoryExists.
  virtual void Create() = 0;
};

class IPkgFile : public virtual IPkgEntry {
 public:
  // mode: bit 1 read, bit 2 write (16, truncate, changes nothing). raw: the
  // stored bytes, neither inflated nor deflated.
  virtual std::shared_ptr<IPkgStream> OpenStream(uint32_t mode, bool raw) = 0;
  virtual uint64_t GetSize() const = 0;
  virtual uint64_t GetCompressedSize() const = 0;
  // Declares the size in advance (an entry of 4 GiB or more needs it).
  virtual void SetSize(uint64_t size) = 0;
  virtual uint32_t GetCrc32() const = 0;
  virtual void SetCrc32(uint32_t crc) = 0;
  // Resolves a reference found in this entry's content to a canonical path
  // with a leading '/'; references with a scheme or "//" come back unchanged.
  virtual std::string ResolvePath(const std::string& ref) const = 0;
  // Keys of PkgPropertyId (PkgPropertyMgr.h).
  virtual std::string GetProperty(uint32_t key) const = 0;
  virtual void SetProperty(uint32_t key, const std::string& value) = 0;
};

// Deleters of entry handles: they give the reference back, never delete.
namespace SPRefType {
template <class T>
struct DeleteRefType {
  void operator()(T* entry) const {
    if (entry != nullptr) static_cast<IPkgEntry*>(entry)->Release();
  }
};
}  // namespace SPRefType

// A new handle on entry, holding one more reference.
template <class T>
std::shared_ptr<T> MakeEntryHandle(T* entry) {
  static_cast<IPkgEntry*>(entry)->AddRef();
  return std::shared_ptr<T>(entry, SPRefType::DeleteRefType<T>());
}

}  // namespace pkg

#endif  // PKG_IPKGENTRY_H_
