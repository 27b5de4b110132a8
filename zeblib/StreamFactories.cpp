/*
 * Opens files as reference-counted streams, with null as the sign of failure. The URI functions
 * convert to a TqFile with ToFile and hand over to the file functions. An opened FILE belongs to
 * OwnedFile until AdoptFile passes it to a stream.
 */
#include "zeblib/StreamFactories.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "platform/tqs/CoreFileUtils.h"
#include "zeblib/FileStream.h"
#include "zeblib/TempFileInputStream.h"

namespace zeblib {

using vendra::tqs::TqFile;

namespace {

// Closes the file unless a stream has taken it over.
struct FileCloser {
  // unique_ptr skips its deleter for a null pointer, so fclose never receives null when an open
  // failed.
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

template <class S>
SmartPtr<S> AdoptFile(OwnedFile& file) {
  // The stream is built before the handle is released: if MakeSmart throws, `file` still owns the
  // handle and closes it.
  SmartPtr<S> stream = MakeSmart<S>(file.get());
  (void)file.release();
  return stream;
}

}  // namespace

SmartPtr<InputStream> CreateInputStreamForFile(const TqFile& file) {
  try {
    OwnedFile handle(vendra::tqs::CoreFileUtils::OpenForReading(file));
    if (!handle) return nullptr;
    return AdoptFile<FileInputStream>(handle);
  } catch (const std::exception&) {
    return nullptr;
  }
}

SmartPtr<OutputStream> OpenFileOutputStream(const TqFile& file) {
  if (!file.HasParentPath()) return nullptr;
  TqFile parent(file.GetParentPath());
  if (!parent.Exists() && !parent.MakeDirectory(true)) return nullptr;
  // A new file already carries the current time as its access and
  // modification time, so there is nothing to set afterwards.
  OwnedFile handle(std::fopen(file.GetUTF8Path().c_str(), "wb"));
  // Folders made above stay behind when the open fails.
  if (!handle) return nullptr;
  return AdoptFile<FileOutputStream>(handle);
}

SmartPtr<OutputStream> CreateOutputStreamForFile(const TqFile& file) {
  try {
    return OpenFileOutputStream(file);
  } catch (const std::exception&) {
    return nullptr;
  }
}

SmartPtr<InputStream> CreateTempFileInputStream(const TqFile& file) {
  try {
    // When the constructor throws, the destructor that deletes the file never runs.
    return MakeSmart<TempFileInputStream>(file);
  } catch (const std::exception&) {
    return nullptr;
  }
}

SmartPtr<InputStream> CreateInputStreamForURI(const URI& uri) {
  TqFile file;
  return uri.ToFile(file) ? CreateInputStreamForFile(file) : nullptr;
}

SmartPtr<OutputStream> CreateOutputStreamForURI(const URI& uri) {
  TqFile file;
  return uri.ToFile(file) ? CreateOutputStreamForFile(file) : nullptr;
}

}  // namespace zeblib
