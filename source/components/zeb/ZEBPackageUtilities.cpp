/*
 * Puts package readers, writers and open job bag packages behind the one PackageAccess interface.
 * The factories at the end turn a URI, file, stream or package into an access object, and the
 * entry streams it opens are wrapped as host streams that carry their path. For a reader,
 * BeginUpdate makes an updater, the output and removal calls go to it, and EndUpdate commits or
 * aborts it and opens a fresh reader after a commit. A writer serves a single update and is gone
 * after EndUpdate.
 */
#include "source/components/zeb/ZEBPackageUtilities.h"

#include <memory>
#include <optional>
#include <utility>

#include "platform/tqs/TqString.h"
#include "source/components/zeb/IZEBPackageStreamData.h"
#include "source/components/zeb/ZEBConversions.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBStreamAdapters.h"
#include "zeblib/PackageFactories.h"

namespace zeb {
namespace {

using zeblib::EntryInfo;
using zeblib::PackageReader;
using zeblib::PackageUpdater;
using zeblib::PackageWriter;

// A null media type becomes an empty string, so the factories may pass one on unchecked.
vendra::tqs::TqString MediaType(const char* mediaType) {
  return vendra::tqs::UTF8ToTqString(mediaType ? mediaType : "");
}

// The host stream of an entry, which remembers the entry's path.
IQzStream* EntryStream(IQzStream* stream, const FVPath& path) {
  host::QPtr<IZEBPackageStreamData> data(stream, IID_IZEBPACKAGESTREAMDATA);
  // A stream without this interface is still returned, just without a path.
  if (data) static_cast<void>(data->SetPath(path));  // always 0
  return stream;
}

IQzStream* EntryInput(const zeblib::SmartPtr<zeblib::InputStream>& stream, const FVPath& path) {
  return EntryStream(CreateQzStreamForZEBLibInputStream(stream.Get()), path);
}

IQzStream* EntryOutput(const zeblib::SmartPtr<zeblib::OutputStream>& stream, const FVPath& path) {
  return EntryStream(CreateQzStreamForZEBLibOutputStream(stream.Get()), path);
}

// The time is written on success alone; after a failure the caller's variable keeps its value.
bool EntryTime(zeblib::Result found, const EntryInfo& info, uint64_t& time) {
  if (found.Failed()) return false;
  time = info.time;
  return true;
}

// Forwards to the job bag's package through a shared reference, so an update made here is made on
// that very package and not on a copy.
class PackagePackageAccess final : public PackageAccess {
 public:
  explicit PackagePackageAccess(zeblib::SmartPtr<zeblib::JobBagPackage> package)
      : package_(std::move(package)) {}

  // The package shows a tree, not a list; nobody asks it for one.
  void Enumerate(ItemCallback&) override {}
  bool Exists(const FVPath& path) override { return package_->Exists(path); }
  IQzStream* OpenInputStream(const FVPath& path) override {
    return EntryInput(package_->OpenInputStream(path), path);
  }
  bool GetEntryTime(const FVPath& path, uint64_t& time) override {
    EntryInfo info;
    return EntryTime(package_->GetEntryInfo(path, &info), info, time);
  }
  bool IsValid() override { return package_->IsValid(); }
  bool BeginUpdate() override { return package_->BeginUpdate().IsOk(); }
  bool EndUpdate(bool16 commit) override { return package_->EndUpdate(commit != kFalse).IsOk(); }
  IQzStream* OpenOutputStream(const FVPath& path) override {
    return EntryOutput(package_->CreateOutputStream(path, true, nullptr), path);
  }
  // Giving up an update on this kind goes through EndUpdate(kFalse), not through this call.
  void Abort() override {}
  bool RemoveEntry(const FVPath& path) override { return package_->RemoveEntry(path).IsOk(); }
  bool IsUcf() override { return package_->IsUcf(); }

 private:
  zeblib::SmartPtr<zeblib::JobBagPackage> package_;
};

class EnumeratorGlue final : public PackageReader::Enumerator {
 public:
  explicit EnumeratorGlue(PackageAccess::ItemCallback& callback) : callback_(callback) {}
  // Compared with kFalse, so that any nonzero answer asks for more.
  bool OnEntry(const vendra::tqs::TqPath& path) override { return callback_.OnItem(FVPath(path)) != kFalse; }

 private:
  // Borrowed: the glue lives on the stack of Enumerate and must not outlive the callback.
  PackageAccess::ItemCallback& callback_;
};

// A reader, and between BeginUpdate and EndUpdate an updater of the same
// package. Without a URI (a reader over a stream) it cannot update. The
// reader is null only after a commit whose package no longer opens.
class PackageReaderAccess final : public PackageAccess {
 public:
  PackageReaderAccess(std::unique_ptr<PackageReader> reader, std::optional<zeblib::URI> uri)
      : reader_(std::move(reader)), uri_(std::move(uri)) {}

  void Enumerate(ItemCallback& callback) override {
    if (!reader_) return;
    EnumeratorGlue glue(callback);
    reader_->Enumerate(glue);
  }
  bool Exists(const FVPath& path) override { return reader_ && reader_->GetEntryInfo(path, nullptr).IsOk(); }
  IQzStream* OpenInputStream(const FVPath& path) override {
    return reader_ ? EntryInput(reader_->OpenInputStream(path), path) : nullptr;
  }
  bool GetEntryTime(const FVPath& path, uint64_t& time) override {
    EntryInfo info;
    return reader_ && EntryTime(reader_->GetEntryInfo(path, &info), info, time);
  }
  bool IsValid() override { return reader_ != nullptr; }
  bool BeginUpdate() override {
    // One update at a time: while an updater exists a second BeginUpdate is refused and the first
    // stays untouched.
    if (updater_ || !reader_) return false;
    updater_.reset(reader_->CreateUpdater());
    return updater_ != nullptr;
  }
  bool EndUpdate(bool16 commit) override;
  IQzStream* OpenOutputStream(const FVPath& path) override {
    return updater_ ? EntryOutput(updater_->OpenOutputStream(path, true, nullptr), path) : nullptr;
  }
  void Abort() override {
    // The updater is aborted but kept, so BeginUpdate goes on refusing until EndUpdate has taken
    // it away.
    if (updater_) updater_->Abort();
  }
  bool RemoveEntry(const FVPath& path) override { return updater_ && updater_->RemoveEntry(path).IsOk(); }
  bool IsUcf() override { return reader_ && reader_->IsUcf(); }

 private:
  std::unique_ptr<PackageReader> reader_;
  std::optional<zeblib::URI> uri_;
  std::unique_ptr<PackageUpdater> updater_;
};

bool PackageReaderAccess::EndUpdate(bool16 commit) {
  if (!uri_ || !updater_) return false;
  // Moved out first, so that whichever path returns, updater_ is null and no longer blocks a new
  // BeginUpdate.
  std::unique_ptr<PackageUpdater> updater = std::move(updater_);
  if (!commit) {
    updater->Abort();
    return true;
  }
  // Dropped before the commit, so this object does not hold a reader on the package while it is
  // being rewritten. A discarded update, above, keeps the present reader.
  reader_.reset();
  const bool committed = updater->Commit().IsOk();
  updater.reset();
  // The package is read afresh whether or not the commit went through.
  reader_.reset(zeblib::CreatePackageReader(*uri_));
  // Both must hold: a failed commit answers false even if the package opens again, and so does a
  // good commit whose package does not open.
  return committed && reader_ != nullptr;
}

// Good for one update. EndUpdate moves the writer out, and from then on IsValid and BeginUpdate
// answer false and OpenOutputStream gives null. Reading calls find nothing, even for entries just
// written.
class PackageWriterAccess final : public PackageAccess {
 public:
  explicit PackageWriterAccess(std::unique_ptr<PackageWriter> writer) : writer_(std::move(writer)) {}

  void Enumerate(ItemCallback&) override {}
  bool Exists(const FVPath&) override { return false; }
  IQzStream* OpenInputStream(const FVPath&) override { return nullptr; }
  bool GetEntryTime(const FVPath&, uint64_t&) override { return false; }
  bool IsValid() override { return writer_ != nullptr; }
  // There is nothing to start: the writer is there from construction on, and this call only
  // reports whether it still is.
  bool BeginUpdate() override { return writer_ != nullptr; }
  bool EndUpdate(bool16 commit) override {
    if (!writer_) return false;
    std::unique_ptr<PackageWriter> writer = std::move(writer_);
    if (commit) return writer->Commit().IsOk();
    writer->Abort();
    return true;
  }
  IQzStream* OpenOutputStream(const FVPath& path) override {
    return writer_ ? EntryOutput(writer_->OpenOutputStream(path, true, nullptr), path) : nullptr;
  }
  void Abort() override {
    if (writer_) writer_->Abort();
  }
  bool RemoveEntry(const FVPath& path) override { return writer_ && writer_->RemoveEntry(path).IsOk(); }
  bool IsUcf() override { return false; }

 private:
  std::unique_ptr<PackageWriter> writer_;
};

ZEBSmartPtr<PackageAccess> OpenReaderAccess(const zeblib::URI& uri) {
  std::unique_ptr<PackageReader> reader(zeblib::CreatePackageReader(uri));
  if (!reader) return nullptr;
  // The URI goes along because EndUpdate needs it to open the package again.
  return zeblib::MakeSmart<PackageReaderAccess>(std::move(reader), uri);
}

// A new, empty package where nothing is yet; the file is removed again when
// the package cannot be finished.
bool CreateEmptyPackage(const zeblib::URI& uri, const char* mediaType) {
  vendra::tqs::TqFile file;
  if (!uri.ToFile(file) || file.Exists()) return false;
  std::unique_ptr<PackageWriter> writer(zeblib::CreatePackageWriter(uri, MediaType(mediaType)));
  if (writer && writer->Commit().IsOk()) return true;
  // The writer goes first, so that it no longer holds the file when that is deleted.
  writer.reset();
  file.Delete();
  return false;
}

}  // namespace

ZEBSmartPtr<PackageAccess> OpenPackageAccessForURI(const URI& uri, bool16 create, const char* mediaType) {
  zeblib::URI target;
  if (!ToLib(uri, target)) return nullptr;
  // For a missing file and a true create, this first attempt gives null, an empty package is
  // committed, and the last line opens it. A package that opens is returned here and create plays
  // no part.
  if (ZEBSmartPtr<PackageAccess> access = OpenReaderAccess(target)) return access;
  if (!create || !CreateEmptyPackage(target, mediaType)) return nullptr;
  return OpenReaderAccess(target);
}

// Unlike the URI form, this one has no way to create: a file that does not open as a package gives
// null.
ZEBSmartPtr<PackageAccess> OpenPackageAccessForFile(const FVFile& file) {
  URI uri;
  zeblib::URI target;
  if (!FileToURI(file, uri) || !ToLib(uri, target)) return nullptr;
  return OpenReaderAccess(target);
}

ZEBSmartPtr<PackageAccess> OpenPackageAccessForStream(IQzStream* stream) {
  // The ZIP reader starts at the first byte of its stream.
  if (!stream || stream->Seek(0, kSeekFromStart) < 0) return nullptr;
  zeblib::SmartPtr<zeblib::InputStream> input = CreateZEBLibInputStreamForQzStream(stream);
  std::unique_ptr<PackageReader> reader(zeblib::CreateZipPackageReaderForStream(input.Get()));
  if (!reader) return nullptr;
  // No URI: a stream cannot be updated. (std::nullopt would be a symbol
  // unique to the process in unoptimised builds and pin the module.)
  return zeblib::MakeSmart<PackageReaderAccess>(std::move(reader), std::optional<zeblib::URI>());
}

ZEBSmartPtr<PackageAccess> CreatePackageWriterAccessForStream(IQzStream* stream, const char* mediaType) {
  zeblib::SmartPtr<zeblib::OutputStream> output = CreateZEBLibOutputStreamForQzStream(stream);
  std::unique_ptr<PackageWriter> writer(zeblib::CreateZipPackageWriterForStream(output.Get(), MediaType(mediaType)));
  if (!writer) return nullptr;
  return zeblib::MakeSmart<PackageWriterAccess>(std::move(writer));
}

// The access object shares the package by its own reference; a null package gives a null access
// object.
ZEBSmartPtr<PackageAccess> CreatePackagePackageAccess(const zeblib::SmartPtr<zeblib::JobBagPackage>& package) {
  if (!package) return nullptr;
  return zeblib::MakeSmart<PackagePackageAccess>(package);
}

}  // namespace zeb
