// The package factory of ZIP-based packages, and the path syntax of entry
// names ('/' separator, '.' dot, ':' scheme mark, '#' fragment mark).
//
// One process-wide instance, made on first use under the factory lock and
// kept until the process ends. Its default file system is the file-system
// singleton; it has no XML parser until one is set.
#ifndef PKG_ZIP_ZIPPACKAGEFACTORY_H_
#define PKG_ZIP_ZIPPACKAGEFACTORY_H_

#include <atomic>
#include <string>

#include "pkg/BasePackageFactory.h"

namespace pkg::zip {

class ZipPackageFactory : public BasePackageFactory {
 public:
  static ZipPackageFactory* GetInstance();

  ZipPackageFactory();
  ~ZipPackageFactory() override;

  std::shared_ptr<IPackage> NewPackage(const std::shared_ptr<IPkgFSFile>& file,
                                       IPkgClientOptions* options = nullptr,
                                       IXMLParser* parser = nullptr) override;
  std::shared_ptr<IPackage> OpenPackageFile(const std::shared_ptr<IPkgFSFileName>& name,
                                            uint32_t mode, IPkgClientOptions* options = nullptr,
                                            IXMLParser* parser = nullptr) override;
  std::shared_ptr<IPackage> OpenPackage(const std::string& path, uint32_t mode,
                                        IPkgFileSystem* file_system = nullptr,
                                        IPkgClientOptions* options = nullptr,
                                        IXMLParser* parser = nullptr) override;
  std::shared_ptr<IPackage> CreatePackage(const std::string& path, const std::string& media_type,
                                          bool begin_update,
                                          IPkgFileSystem* file_system = nullptr,
                                          IPkgClientOptions* options = nullptr,
                                          IXMLParser* parser = nullptr) override;
  bool IsPackageFile(const std::shared_ptr<IPkgFSFile>& file,
                     IPkgClientOptions* options = nullptr, IXMLParser* parser = nullptr) override;
  bool IsPackageFileName(const std::shared_ptr<IPkgFSFileName>& name,
                         IPkgClientOptions* options = nullptr,
                         IXMLParser* parser = nullptr) override;
  bool IsPackagePath(const std::string& path, IPkgFileSystem* file_system = nullptr,
                     IPkgClientOptions* options = nullptr, IXMLParser* parser = nullptr) override;
  void SetFileSystem(IPkgFileSystem* file_system) override;
  void SetXMLParser(IXMLParser* parser) override;

  IPkgFileSystem* GetFileSystem() const { return file_system_; }
  IXMLParser* GetXMLParser() const { return parser_; }

  // The canonical form of an entry path: empty segments and "." vanish, ".."
  // removes the segment before it (none above the root), a '#' keeps the
  // rest literally. "/" when nothing is kept. keep_leading: a path that
  // began with '/' keeps it. An empty path is kErrBadArgument.
  std::string CanonicalizePath(const std::string& path, bool keep_leading) const;

  char Separator() const { return syntax_[0]; }
  char Dot() const { return syntax_[1]; }
  char SchemeMark() const { return syntax_[2]; }
  char FragmentMark() const { return syntax_[3]; }

 private:
  char syntax_[4];
  IPkgFileSystem* file_system_;  // not owned
  IXMLParser* parser_;           // not owned

  static std::atomic<ZipPackageFactory*> instance_;
};

}  // namespace pkg::zip

#endif  // PKG_ZIP_ZIPPACKAGEFACTORY_H_
