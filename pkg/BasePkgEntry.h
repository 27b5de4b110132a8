// The state every entry has whatever its container: name, type, compression
// method, the owning package and the flags of the update cycle, and its
// reference count (see IPkgEntry.h).
//
// The package is not owned and not counted: the package detaches its
// entries when it is destroyed, and a detached entry raises kErrIllegalState
// where it would need the package.
#ifndef PKG_BASEPKGENTRY_H_
#define PKG_BASEPKGENTRY_H_

#include <cstdint>
#include <string>

#include "pkg/IPkgEntry.h"

namespace pkg {

class BasePackage;

class BasePkgEntry : public virtual IPkgEntry {
 public:
  BasePkgEntry(BasePackage* package, std::string path, uint32_t type);

  bool IsRemoved() const override { return removed_; }
  bool IsModified() const override { return modified_; }
  void SetCompressionMethod(uint32_t method) override;
  uint32_t GetCompressionMethod() const override { return method_; }
  std::string GetName() const override { return path_; }
  void* GetReserved() const override { return reserved_; }
  IPackage* GetPackage() const override;
  void AddRef() override { ++ref_count_; }
  void Release() override;
  uint32_t GetType() const override { return type_; }

  const std::string& Name() const { return path_; }
  bool IsInUpdateList() const { return in_update_list_; }
  void SetInUpdateList(bool value) { in_update_list_ = value; }
  void SetModifiedFlag(bool value) { modified_ = value; }
  // Called by the package when it goes away.
  void Detach() { package_ = nullptr; }
  bool IsDetached() const { return package_ == nullptr; }

 protected:
  ~BasePkgEntry() override;
  // The owning package; kErrIllegalState once detached.
  BasePackage* Owner() const;

  std::string path_;
  uint32_t type_;
  uint32_t method_ = 0;
  void* reserved_ = nullptr;
  BasePackage* package_;  // not owned, not counted
  bool modified_ = false;
  bool in_update_list_ = false;
  bool removed_ = false;
  uint32_t ref_count_ = 1;
};

}  // namespace pkg

#endif  // PKG_BASEPKGENTRY_H_
