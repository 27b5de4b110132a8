// A file entry of a ZIP package: its data, where it lives (archive,
// temporary file or straight in the update target), its streams and its
// properties.
//
// Streams are owned by their holders; the entry lists the open ones (not
// owned) so that it can close them, and each stream holds a reference to
// the entry. Data written outside an update waits in the entry's temporary
// file until an update commits it and is accepted.
//
// Entries stored with a method other than 0 and 8 report method 8. Reading
// them, or entries whose flags say their data is encrypted or patched, fails
// with kErrDecompressing; a raw copy (an unchanged entry written into another
// file) keeps them as they are.
#ifndef PKG_ZIP_ZIPPKGFILE_H_
#define PKG_ZIP_ZIPPKGFILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pkg/BasePkgFile.h"
#include "pkg/zip/ZipPkgEntry.h"
#include "pkg/zip/ZipPkgTempFile.h"

namespace pkg::zip {

class ZipPkgStream;

class ZipPkgFile : public ZipPkgEntry, public BasePkgFile {
 public:
  ZipPkgFile(ZipPackage* package, const std::string& name, bool must_exist);
  ZipPkgFile(ZipPackage* package, std::shared_ptr<ZpCentralDirEntry> record);

  // IPkgEntry
  // Also in a package opened only for writing, an entry already written into
  // the update in progress leaves it. kErrIllegalState while the entry's stream still
  // writes straight into the update.
  void Remove() override;
  std::shared_ptr<IPkgFile> AsFile() override;
  std::shared_ptr<IPkgDirectory> AsDirectory() override;

  // IPkgFile
  std::shared_ptr<IPkgStream> OpenStream(uint32_t mode, bool raw) override;
  uint64_t GetSize() const override;
  uint64_t GetCompressedSize() const override;
  void SetSize(uint64_t size) override {
    size_ = size;
    size_declared_ = true;
  }
  uint32_t GetCrc32() const override;
  void SetCrc32(uint32_t crc) override { crc_ = crc; }
  std::string ResolvePath(const std::string& ref) const override;
  std::string GetProperty(uint32_t key) const override;
  void SetProperty(uint32_t key, const std::string& value) override;

  // ZipPkgEntry
  void Commit() override;
  void AcceptUpdate() override;
  ZipPkgFile* AsZipFile() override { return this; }

  // Closes every open stream, then removes the temporary file; then throws
  // the first failure of a stream that could not be finished.
  void CloseAllStreams();
  // Copies the entry's data, inflated, into a new temporary file, so a
  // stream can seek in it.
  void CopyDataToTempFile();
  // A closing stream's bookkeeping: final headers of data written straight
  // into the target, and its leave from the list of open streams.
  void CloseStream(ZipPkgStream* stream);

  ZipPkgTempFile& TempFile() { return temp_; }
  uint64_t OwnSize() const { return size_; }
  uint32_t OwnCrc() const { return crc_; }
  uint64_t DataStart() { return CommittedDataStart(); }

 protected:
  ~ZipPkgFile() override;

 private:
  void CheckName() const;

  bool opened_for_writing_ = false;
  std::vector<ZipPkgStream*> open_streams_;  // not owned
  ZipPkgTempFile temp_;
};

}  // namespace pkg::zip

#endif  // PKG_ZIP_ZIPPKGFILE_H_
