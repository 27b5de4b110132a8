// What every package holds whatever its container: the package file, its
// modes, the file system and XML parser it was given, the modified and open
// flags, the client options and the property manager.
//
// The file system, the parser and the options are not owned; they must
// outlive the package. The package file is shared with the streams that
// read it and closes when its last holder lets it go.
#ifndef PKG_BASEPACKAGE_H_
#define PKG_BASEPACKAGE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "pkg/IPackage.h"
#include "pkg/PkgPropertyMgr.h"

namespace pkg {

class IXMLParser;

class BasePackage : public IPackage {
 public:
  BasePackage(IPkgFileSystem* file_system, std::shared_ptr<IPkgFSFileName> name, uint32_t mode,
              IPkgClientOptions* options, IXMLParser* parser);
  ~BasePackage() override;

  uint32_t GetOpenMode(bool current) const override;
  void SetDefaultCompressionMethod(uint32_t method) override;
  uint32_t GetDefaultCompressionMethod() const override;
  bool IsModified() const override;
  std::string GetPackagePath() override;
  std::shared_ptr<IPkgFSFile> GetPackageFile() override;
  // Only the XML-kept properties here, which refuse the package path.
  std::string GetProperty(uint32_t key) override;
  void SetProperty(uint32_t key, const std::string& value) override;
  IPkgClientOptions* GetClientOptions() const override { return options_; }
  uint32_t GetOption(uint32_t id) const override;

  IXMLParser* GetXMLParser() const { return parser_; }
  IPkgFileSystem* GetFileSystem() const { return file_system_; }
  PkgPropertyMgr& GetPropertyMgr() { return properties_; }
  const PkgPropertyMgr& GetPropertyMgr() const { return properties_; }
  bool IsOpen() const { return open_; }
  void SetModified(bool modified) { modified_ = modified; }
  // A zip-level value the package's records hold and the property store
  // does not (the DOS date and time), so that opening does not copy them
  // for every entry. False when there is none.
  virtual bool FindRecordProperty(const std::string& path, uint32_t key, std::string* text) const;

 protected:
  // kErrIllegalState unless the package is open.
  void CheckOpen() const;

  uint32_t open_mode_;
  uint32_t update_mode_;
  uint32_t default_method_ = 8;
  std::shared_ptr<IPkgFSFile> package_file_;
  std::shared_ptr<IPkgFSFileName> package_file_name_;
  IPkgFileSystem* file_system_;  // not owned
  IXMLParser* parser_;           // not owned
  bool modified_ = false;
  bool open_ = false;
  PkgPropertyMgr properties_;
  IPkgClientOptions* options_;  // not owned, may be null
};

}  // namespace pkg

#endif  // PKG_BASEPACKAGE_H_
