// The UCF form of a package: a job bag kept as one UCF file, read and written
// through the UCF package library (pkg/).
//
// The reader holds the open package; the writer holds the package it is
// writing and commits it whole. There is no updater: a UCF job bag is never
// changed in place. Entry times and Mac type and creator travel as the
// package library's entry properties 0, 1 and 2, in the texts of UcfText.h.
//
// Entry names from a package are outside input. The reader hands on only
// names that are usable entry paths (IsUsableEntryPath): no directory
// entries, no "..", no absolute names, and neither "mimetype" nor the
// package library's own "META-INF/pkgproperties.xml".
//
// Every operation catches the package library's exceptions and answers with a
// Result or a null stream, except Enumerate, whose exceptions reach the
// caller.
#ifndef ZEBLIB_UCFPACKAGE_H_
#define ZEBLIB_UCFPACKAGE_H_

#include <memory>
#include <string>

#include "pkg/IPackage.h"
#include "pkg/IPkgStream.h"
#include "zeblib/EntryNames.h"
#include "zeblib/PackageReader.h"
#include "zeblib/PackageWriter.h"
#include "zeblib/URI.h"

namespace zeblib {

class UcfPackageReader : public PackageReader {
 public:
  // An entry's data. Releasing the stream closes the entry stream.
  class UCFPackageInputStream : public InputStream {
   public:
    explicit UCFPackageInputStream(std::shared_ptr<pkg::IPkgStream> stream) : stream_(std::move(stream)) {}
    ~UCFPackageInputStream() override;

    bool Seek(int32_t offset, uint32_t origin) override;
    int32_t Tell() override;
    uint32_t Read(void* buffer, uint32_t count) override;
    // True once the entry's data turned out damaged (a bad CRC-32, bad
    // deflate data) or unreadable.
    bool ReadFailed() const override { return stream_->bad(); }

   private:
    std::shared_ptr<pkg::IPkgStream> stream_;
  };

  // kResultFailed when the file is not a package that opens for reading.
  Result Open(const URI& uri) override;
  void Enumerate(Enumerator& enumerator) const override;
  SmartPtr<InputStream> OpenInputStream(const vendra::tqs::TqPath& path) override;
  // kResultEntryNotFound for a name the package holds no file under, with or
  // without `info`; kResultFailed for times or codes that do not read.
  Result GetEntryInfo(const vendra::tqs::TqPath& path, EntryInfo* info) override;
  PackageUpdater* CreateUpdater() override { return nullptr; }
  bool IsUcf() const override { return true; }
  // The package library's message and error code ("... (package error 3)").
  std::string LastError() const override { return last_error_; }

 private:
  // The file entry at `path`, or null when the package holds none.
  std::shared_ptr<pkg::IPkgFile> FindFile(const vendra::tqs::TqPath& path) const;

  std::shared_ptr<pkg::IPackage> package_;
  URI uri_;
  std::string last_error_;
};

class UcfPackageWriter : public PackageWriter {
 public:
  // The data of a new entry. Releasing the stream closes the entry stream,
  // which finishes the entry.
  class UCFPackageOutputStream : public OutputStream {
   public:
    // `entry_failed` is the writer's: set when the entry cannot be finished.
    UCFPackageOutputStream(std::shared_ptr<pkg::IPkgStream> stream, std::shared_ptr<bool> entry_failed)
        : stream_(std::move(stream)), entry_failed_(std::move(entry_failed)) {}
    ~UCFPackageOutputStream() override;

    bool Seek(int32_t offset, uint32_t origin) override;
    int32_t Tell() override;
    // `count`, or 0 once the stream has failed.
    uint32_t Write(const void* buffer, uint32_t count) override;

   private:
    std::shared_ptr<pkg::IPkgStream> stream_;
    std::shared_ptr<bool> entry_failed_;
  };

  // Makes the package file (replacing any file there) with its "mimetype"
  // and begins the update that Commit ends.
  Result Create(const URI& uri, const vendra::tqs::TqString& mimeType) override;
  // The package library chooses the compression; `compress` is not used. An
  // entry time that DOS cannot hold is written as the nearest one it can; the
  // type and creator are written only when both are non-zero. Null for a
  // path that is not usable (IsUsableEntryPath), for the package's own
  // "mimetype" and "META-INF/pkgproperties.xml", and for a path that matches
  // one written before without regard to case (EntryNames.h): the reader
  // would find only one of them.
  SmartPtr<OutputStream> OpenOutputStream(const vendra::tqs::TqPath& path, bool compress, const EntryInfo* info) override;
  // Nothing to undo: a package that is not committed is never complete.
  void Abort() override {}
  Result RemoveEntry(const vendra::tqs::TqPath& path) override;
  // kResultFailed, with nothing committed, when an entry stream could not
  // finish its entry (its sizes, CRC-32 or headers).
  Result Commit() override;

 private:
  static void AbortPackage(pkg::IPackage& package);
  SmartPtr<OutputStream> OpenEntryStream(const vendra::tqs::TqPath& path, const EntryInfo* info);

  std::shared_ptr<pkg::IPackage> package_;
  // Shared with the entry streams, which may outlive the writer.
  std::shared_ptr<bool> entry_failed_ = std::make_shared<bool>(false);
  EntryNameSet names_;
};

// The entry name of a path: its platform text as UTF-8, "\" turned into "/".
std::string PathToPackagePath(const vendra::tqs::TqPath& path);
// The UTF-8 full path of the URI's file, or "" when the URI names no file.
std::string URIToUTF8Path(const URI& uri);

}  // namespace zeblib

#endif  // ZEBLIB_UCFPACKAGE_H_
