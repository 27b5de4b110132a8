// Makes packages and recognises package files.
//
// The process-wide factory is zip::ZipPackageFactory::GetInstance(). It
// holds the file system and the XML parser that packages get when the
// caller gives none; neither is owned, and both may be replaced at any time
// for packages made afterwards. Packages come back as shared handles; a
// failure while opening or loading leaves no package (the exception goes on).
#ifndef PKG_BASEPACKAGEFACTORY_H_
#define PKG_BASEPACKAGEFACTORY_H_

#include <cstdint>
#include <memory>
#include <string>

namespace pkg {

class IPackage;
class IPkgClientOptions;
class IPkgFileSystem;
class IPkgFSFile;
class IPkgFSFileName;
class IXMLParser;

class BasePackageFactory {
 public:
  // A package over a file that is already open (mode, file system and name
  // come from the file).
  virtual std::shared_ptr<IPackage> NewPackage(const std::shared_ptr<IPkgFSFile>& file,
                                               IPkgClientOptions* options = nullptr,
                                               IXMLParser* parser = nullptr) = 0;
  virtual std::shared_ptr<IPackage> OpenPackageFile(const std::shared_ptr<IPkgFSFileName>& name,
                                                    uint32_t mode,
                                                    IPkgClientOptions* options = nullptr,
                                                    IXMLParser* parser = nullptr) = 0;
  // Modes: 1 read, 3 read and update, 2 or 18 create (an empty package).
  virtual std::shared_ptr<IPackage> OpenPackage(const std::string& path, uint32_t mode,
                                                IPkgFileSystem* file_system = nullptr,
                                                IPkgClientOptions* options = nullptr,
                                                IXMLParser* parser = nullptr) = 0;
  // A new package (mode 18) with its "mimetype"; with begin_update the
  // update is begun first, so "mimetype" goes straight into the file.
  virtual std::shared_ptr<IPackage> CreatePackage(const std::string& path,
                                                  const std::string& media_type,
                                                  bool begin_update,
                                                  IPkgFileSystem* file_system = nullptr,
                                                  IPkgClientOptions* options = nullptr,
                                                  IXMLParser* parser = nullptr) = 0;
  // Reads 4 bytes at the file's current position: true for a local-header
  // signature, kErrSplitZip for a split archive, false otherwise.
  virtual bool IsPackageFile(const std::shared_ptr<IPkgFSFile>& file,
                             IPkgClientOptions* options = nullptr,
                             IXMLParser* parser = nullptr) = 0;
  // A file that cannot be opened raises kErrRuntime (it does not answer
  // false).
  virtual bool IsPackageFileName(const std::shared_ptr<IPkgFSFileName>& name,
                                 IPkgClientOptions* options = nullptr,
                                 IXMLParser* parser = nullptr) = 0;
  virtual bool IsPackagePath(const std::string& path, IPkgFileSystem* file_system = nullptr,
                             IPkgClientOptions* options = nullptr,
                             IXMLParser* parser = nullptr) = 0;
  virtual void SetFileSystem(IPkgFileSystem* file_system) = 0;
  virtual void SetXMLParser(IXMLParser* parser) = 0;
  virtual ~BasePackageFactory() = default;
};

}  // namespace pkg

#endif  // PKG_BASEPACKAGEFACTORY_H_
