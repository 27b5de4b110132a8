// Factories for the file streams. Each returns a SmartPtr holding the new
// stream's single reference, or null on failure; callers turn a null stream
// into kResultNoStream. Only OpenFileOutputStream lets a standard exception
// (such as std::bad_alloc) escape; the others catch and give null.
#ifndef ZEBLIB_STREAMFACTORIES_H_
#define ZEBLIB_STREAMFACTORIES_H_

#include "platform/tqs/TqFile.h"
#include "zeblib/SmartPtr.h"
#include "zeblib/Stream.h"
#include "zeblib/URI.h"

namespace zeblib {

// An input stream on an existing file; null when it is missing, a folder, or
// cannot be opened.
SmartPtr<InputStream> CreateInputStreamForFile(const vendra::tqs::TqFile& file);

// An output stream on the file, which is created, or truncated when it exists.
// Missing parent folders are created. Null for a bare name without a folder
// part, or when the folders or the file cannot be made.
SmartPtr<OutputStream> OpenFileOutputStream(const vendra::tqs::TqFile& file);

// OpenFileOutputStream, with any standard exception turned into null.
SmartPtr<OutputStream> CreateOutputStreamForFile(const vendra::tqs::TqFile& file);

// An input stream that deletes the file when the stream is destroyed. Null
// when the file cannot be opened; the file is then left in place.
SmartPtr<InputStream> CreateTempFileInputStream(const vendra::tqs::TqFile& file);

// The same on the file of a "file" URI; null for a URI that names no file.
SmartPtr<InputStream> CreateInputStreamForURI(const URI& uri);
SmartPtr<OutputStream> CreateOutputStreamForURI(const URI& uri);

}  // namespace zeblib

#endif  // ZEBLIB_STREAMFACTORIES_H_
