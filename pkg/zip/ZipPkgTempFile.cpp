#include "pkg/zip/ZipPkgTempFile.h"

#include "pkg/PackageException.h"

namespace pkg::zip {

ZipPkgTempFile::~ZipPkgTempFile() { Remove(); }

void ZipPkgTempFile::Create(bool copy) {
  std::shared_ptr<IPkgFSFile> file = file_system_->CreateTempFile();
  try {
    std::shared_ptr<IPkgFSFileName> name = file->GetFileName();
    Remove();  // a slot holds one file; an earlier one would be left behind
    file_ = std::move(file);
    name_ = std::move(name);
    copy_ = copy;
  } catch (...) {
    try {
      file->Close();
    } catch (const PackageException&) {
    }
    throw;
  }
}

std::shared_ptr<IPkgFSFile> ZipPkgTempFile::GetFile(bool force) {
  if (name_ != nullptr && file_ == nullptr) file_ = file_system_->ReopenFile(name_, kPkgOpenReadWrite);
  if (copy_ && !force) return nullptr;
  return file_;
}

void ZipPkgTempFile::Close() {
  std::shared_ptr<IPkgFSFile> file = std::move(file_);
  file_.reset();
  if (file != nullptr) file->Close();
}

void ZipPkgTempFile::Remove() {
  if (name_ == nullptr) return;
  try {
    Close();
  } catch (const PackageException&) {
    // The data is being thrown away; a failed close changes nothing.
  }
  file_system_->RemoveFile(name_);
  name_.reset();
}

}  // namespace pkg::zip
