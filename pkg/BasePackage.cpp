#include "pkg/BasePackage.h"

#include <utility>

#include "pkg/IPkgClientOptions.h"
#include "pkg/IPkgFileSystem.h"
#include "pkg/PackageException.h"

namespace pkg {

BasePackage::BasePackage(IPkgFileSystem* file_system, std::shared_ptr<IPkgFSFileName> name,
                         uint32_t mode, IPkgClientOptions* options, IXMLParser* parser)
    : open_mode_(mode),
      update_mode_(mode),
      package_file_name_(std::move(name)),
      file_system_(file_system),
      parser_(parser),
      properties_(this),
      options_(options) {}

BasePackage::~BasePackage() = default;

void BasePackage::CheckOpen() const {
  if (!open_) ThrowPackageError(kErrIllegalState);
}

uint32_t BasePackage::GetOpenMode(bool current) const {
  CheckOpen();
  return current ? open_mode_ : update_mode_;
}

void BasePackage::SetDefaultCompressionMethod(uint32_t method) {
  CheckOpen();
  default_method_ = method;
}

uint32_t BasePackage::GetDefaultCompressionMethod() const {
  CheckOpen();
  return default_method_;
}

bool BasePackage::IsModified() const {
  CheckOpen();
  return modified_;
}

std::string BasePackage::GetPackagePath() {
  CheckOpen();
  return package_file_name_ != nullptr ? package_file_name_->GetName() : std::string();
}

std::shared_ptr<IPkgFSFile> BasePackage::GetPackageFile() {
  CheckOpen();
  return package_file_;
}

bool BasePackage::FindRecordProperty(const std::string&, uint32_t, std::string*) const { return false; }

std::string BasePackage::GetProperty(uint32_t key) {
  CheckOpen();
  return properties_.GetXmlProperty("/", key);
}

void BasePackage::SetProperty(uint32_t key, const std::string& value) {
  CheckOpen();
  properties_.SetXmlProperty("/", key, value, false);
}

uint32_t BasePackage::GetOption(uint32_t id) const {
  return options_ != nullptr ? options_->GetOption(id) : 0;
}

}  // namespace pkg
