// The library's file system: stdio files on UTF-8 paths, and temporary files
// named "ucf" + hexadecimal digits in the user's temporary folder.
//
// One process-wide instance (GetInstance) is the package factory's default
// file system. Temporary files, in the temporary folder or beside a package
// they are to replace, are created exclusively with permission 0600, so
// another user can neither read them nor plant one in their place.
#ifndef PKG_BASEPKGFILESYSTEM_H_
#define PKG_BASEPKGFILESYSTEM_H_

#include <stdio.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "pkg/IPkgFileSystem.h"

namespace pkg {

class BasePkgFileSystem : public IPkgFileSystem {
 public:
  // The process-wide file system, made on first use under its lock.
  static BasePkgFileSystem* GetInstance();

  // The temporary folder: $TMPDIR, else "/tmp", ending with '/'; empty when
  // it is not valid UTF-8.
  static std::string GetTempDirectory();

  // The name seed: the two's complement of the low 16 bits of the process
  // id, XOR the low 16 bits of the processor clock with their bytes swapped;
  // 0 becomes 0xFFFF.
  static uint16_t MakeSeed(uint32_t process_id, uint32_t clock_value);

  // The current process, clock and temporary folder.
  BasePkgFileSystem();
  // Given values, so temporary names are predictable.
  BasePkgFileSystem(uint32_t process_id, uint16_t seed, std::string temp_directory);
  ~BasePkgFileSystem() override;

  std::shared_ptr<IPkgFSFile> OpenFile(const std::shared_ptr<IPkgFSFileName>& name,
                                       uint32_t mode) override;
  std::shared_ptr<IPkgFSFile> CreateTempFile() override;
  std::shared_ptr<IPkgFSFile> ReopenFile(const std::shared_ptr<IPkgFSFileName>& name,
                                         uint32_t mode) override;
  void RemoveFile(const std::shared_ptr<IPkgFSFileName>& name) override;
  std::shared_ptr<IPkgFSFileName> MakeFileName(const std::string& utf8_path) override;
  // "." + the name + "." + a temporary name, beside it.
  std::shared_ptr<IPkgFSFile> CreateFileBeside(
      const std::shared_ptr<IPkgFSFileName>& name) override;
  void MoveIntoPlace(const std::shared_ptr<IPkgFSFileName>& from,
                     const std::shared_ptr<IPkgFSFileName>& to) override;

  // The name CreateTempFile tries next (without the folder), for tests.
  std::string NextTempName() const;

 protected:
  // Wraps a fresh descriptor in a stdio stream; a seam for failure tests.
  virtual FILE* WrapDescriptor(int fd);

 private:
  std::string TempName(uint16_t counter) const;
  // A new private file at the first free path of `folder` + `prefix` + a
  // temporary name.
  std::shared_ptr<IPkgFSFile> CreateExclusive(const std::string& folder,
                                              const std::string& prefix);

  uint32_t process_id_;
  // Shared by every package, which may live on different threads.
  std::atomic<uint16_t> name_counter_;
  uint16_t name_seed_;
  std::string temp_directory_;

  static std::atomic<BasePkgFileSystem*> instance_;
};

}  // namespace pkg

#endif  // PKG_BASEPKGFILESYSTEM_H_
