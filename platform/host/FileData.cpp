#include "platform/host/FileData.h"

#include "platform/host/HostIDs.h"
#include "platform/host/HostParts.h"

namespace host {
namespace {

class FileDataImpl final : public CQzUnknown<IFileData> {
 public:
  explicit FileDataImpl(IQzUnknown* boss) : CQzUnknown<IFileData>(boss) {}
  void SetFile(const FVFile& file) override { file_ = file; }
  FVFile GetFile() override { return file_; }

 private:
  FVFile file_;
};

}  // namespace

void RegisterFileDataParts() { RegisterHostImplementation<FileDataImpl>(kFileDataImpl); }

}  // namespace host
