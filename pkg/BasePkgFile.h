// The part of a file entry that does not depend on the container: its
// properties, which here are all XML-kept (PkgPropertyMgr.h).
#ifndef PKG_BASEPKGFILE_H_
#define PKG_BASEPKGFILE_H_

#include <cstdint>
#include <string>

#include "pkg/IPkgEntry.h"

namespace pkg {

class BasePkgFile : public IPkgFile {
 public:
  std::string GetProperty(uint32_t key) const override;
  void SetProperty(uint32_t key, const std::string& value) override;

 protected:
  ~BasePkgFile() override = default;
};

}  // namespace pkg

#endif  // PKG_BASEPKGFILE_H_
