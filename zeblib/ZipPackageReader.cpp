#include "zeblib/ZipPackageReader.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "zeblib/DosDateTime.h"
#include "zeblib/PackageFactories.h"
#include "zeblib/PackageUtils.h"
#include "zeblib/StreamFactories.h"
#include "zeblib/ZipFormat.h"
#include "zeblib/ZipPackageWriter.h"

namespace zeblib {

using vendra::tqs::TqFile;
using vendra::tqs::TqPath;

namespace {

// Hands the engine's entries on as package paths. Folder entries, which zip
// and other tools add for every folder, are passed over: like the folder
// form, a package reports files only, and a folder taken for a file would
// clash with the files inside it.
class ZipEnumerator : public IZipFileReader::Enumerator {
 public:
  explicit ZipEnumerator(PackageReader::Enumerator& target) : target_(target) {}

  bool OnEntry(const std::string& name, const ZipEntryInfo&) override {
    if (!name.empty() && name.back() == '/') return true;
    return target_.OnEntry(TqPath(vendra::tqs::UTF8ToTqString(name), vendra::tqs::kTqPathSlash));
  }

 private:
  PackageReader::Enumerator& target_;
};

// A deflated entry, inflated as it is read: the read that reaches its end
// checks its size and CRC-32 and fails when they are not the record's. Most
// callers copy an entry front to back, which then costs no more than the
// inflation; for one that moves about in it, the first seek elsewhere
// inflates the entry whole (checked before it is used) and reads on from
// that, so that a damaged entry fails that seek.
class InflatingEntryStream : public InputStream {
 public:
  InflatingEntryStream(SmartPtr<IZipFileReader> archive, std::string name, SmartPtr<InputStream> forward)
      : archive_(std::move(archive)), name_(std::move(name)), stream_(std::move(forward)) {}

  bool Seek(int32_t offset, uint32_t origin) override {
    if (failed_) return false;
    if (!whole_) {
      const int64_t target = origin == kSeekCurrent ? int64_t{position_} + offset : offset;
      if ((origin == kSeekBegin || origin == kSeekCurrent) && target == position_) return true;
      if (!InflateWhole()) return false;
      // The whole entry starts at its front, not where the reads stopped.
      if (origin == kSeekCurrent) {
        return stream_->Seek(static_cast<int32_t>(std::clamp<int64_t>(target, 0, INT32_MAX)), kSeekBegin);
      }
    }
    return stream_->Seek(offset, origin);
  }
  int32_t Tell() override { return whole_ ? stream_->Tell() : position_; }
  uint32_t Read(void* buffer, uint32_t count) override {
    if (failed_) return 0;
    const uint32_t got = stream_->Read(buffer, count);
    if (!whole_) position_ += static_cast<int32_t>(got);
    return got;
  }
  bool ReadFailed() const override { return failed_ || stream_->ReadFailed(); }

 private:
  bool InflateWhole() {
    try {
      SmartPtr<InputStream> whole = archive_->OpenEntryStream(name_, false);
      if (whole) {
        stream_ = std::move(whole);
        whole_ = true;
        return true;
      }
    } catch (const std::exception&) {
      // Counted as damage below: the entry cannot be served whole.
    }
    failed_ = true;
    return false;
  }

  SmartPtr<IZipFileReader> archive_;
  std::string name_;
  SmartPtr<InputStream> stream_;
  int32_t position_ = 0;  // in the entry, while it is read front to back
  bool whole_ = false;
  bool failed_ = false;
};

}  // namespace

std::string ZipEntryNameOf(const TqPath& path) {
  return vendra::tqs::ToUTF8(path.GetPath(vendra::tqs::kTqPathSlash));
}

ZipPackageReader::ZipPackageReader() : archive_(CreateZipFileReader()) {}

void ZipPackageReader::NoteFailure(const char* fallback) {
  last_error_ = archive_ ? archive_->LastError() : std::string();
  if (last_error_.empty()) last_error_ = fallback;
}

Result ZipPackageReader::Open(const URI& uri) {
  Result result = kResultNoStream;
  {
    SmartPtr<InputStream> stream = CreateInputStreamForURI(uri);
    if (!stream) {
      last_error_ = "The file does not open for reading";
      return result;
    }
    result = OpenStream(stream.Get());
  }
  if (result.IsOk()) uri_ = uri;
  return result;
}

Result ZipPackageReader::OpenStream(InputStream* stream) {
  last_error_.clear();
  if (stream == nullptr || !archive_) {
    last_error_ = "No archive stream";
    return kResultNoStream;
  }
  try {
    Result result = archive_->Open(SmartPtr<InputStream>(stream));
    if (result.Failed()) NoteFailure("The archive does not open");
    return result;
  } catch (const std::exception& e) {
    last_error_ = e.what();
    return kResultNoStream;
  }
}

void ZipPackageReader::Enumerate(Enumerator& enumerator) const {
  if (!archive_) return;
  try {
    ZipEnumerator forward(enumerator);
    archive_->Enumerate(forward);
  } catch (const std::exception&) {
    // The walk ends where it failed.
  }
}

SmartPtr<InputStream> ZipPackageReader::OpenInputStream(const TqPath& path) {
  last_error_.clear();
  if (!archive_) return nullptr;
  try {
    std::string name = ZipEntryNameOf(path);
    ZipEntryInfo info;
    // A stored entry is a window onto the archive, seekable as it is.
    const bool deflated = archive_->GetEntryInfo(name, info) && info.method != zipformat::kMethodStored;
    SmartPtr<InputStream> stream = archive_->OpenEntryStream(name, deflated);
    if (!stream) {
      NoteFailure("The entry does not open");
      return nullptr;
    }
    if (!deflated) return stream;
    return MakeSmart<InflatingEntryStream>(archive_, std::move(name), std::move(stream));
  } catch (const std::exception& e) {
    last_error_ = e.what();
    return nullptr;
  }
}

Result ZipPackageReader::GetEntryInfo(const TqPath& path, EntryInfo* info) {
  last_error_.clear();
  if (!archive_) return kResultEntryNotFound;
  try {
    ZipEntryInfo entry;
    if (!archive_->GetEntryInfo(ZipEntryNameOf(path), entry)) {
      last_error_ = "Entry not found";
      return kResultEntryNotFound;
    }
    if (info == nullptr) return kResultOk;
    DosDateTimeToFileTime(entry.date, entry.time, info->time);
    if (entry.extra_length > 0) {
      uint32_t type = 0;
      uint32_t creator = 0;
      if (FindZipItExtraField(entry.extra, entry.extra_length, type, creator)) {
        info->type = type;
        info->creator = creator;
      }
    } else {
      info->type = 0;
      info->creator = 0;
    }
    return kResultOk;
  } catch (const std::exception& e) {
    last_error_ = e.what();
    return kResultEntryNotFound;
  }
}

PackageUpdater* ZipPackageReader::CreateUpdater() {
  if (!uri_ || !archive_) return nullptr;
  try {
    SmartPtr<IZipFileWriter> clone = archive_->CreateCloneWriter();
    if (!clone) return nullptr;
    TqFile temp;
    if (!CreateTempFile(temp)) return nullptr;
    // From here the updater owns the temporary file and removes it if the
    // update cannot start.
    auto updater = std::make_unique<ZipPackageUpdater>(temp, clone, *uri_);
    SmartPtr<OutputStream> stream = CreateOutputStreamForFile(temp);
    if (!stream || clone->Start(stream, std::string()).Failed()) return nullptr;
    return updater.release();
  } catch (const std::exception&) {
    return nullptr;
  }
}

PackageReader* CreateZipPackageReader() { return new ZipPackageReader(); }

PackageReader* CreateZipPackageReaderForStream(InputStream* stream) {
  try {
    auto reader = std::make_unique<ZipPackageReader>();
    if (reader->OpenStream(stream).Failed()) return nullptr;
    return reader.release();
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace zeblib
