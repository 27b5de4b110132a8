// Free functions shared by the package forms, the job-bag code and the host
// plug-in: copying streams, the ZipIt extra field that carries a Mac type and
// creator, temporary files, moves by URI, file attributes by URI, DOS-time
// equality, entry-path checks, a locale-free case-insensitive comparison, a
// number parser and the parser of processing-instruction pseudo-attributes.
//
// None of them keeps state or throws on bad input.
#ifndef ZEBLIB_PACKAGEUTILS_H_
#define ZEBLIB_PACKAGEUTILS_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqPath.h"
#include "platform/tqs/TqString.h"
#include "zeblib/Result.h"
#include "zeblib/Stream.h"
#include "zeblib/URI.h"

namespace zeblib {

// The block CopyStream moves per call unless told otherwise.
inline constexpr uint32_t kCopyBlockSize = 1024;
// The block for copies between files and package entries: one call per
// 64 KiB, where the file streams are unbuffered.
inline constexpr uint32_t kFileCopyBlockSize = 64 * 1024;

// Copies the input to its end through one buffer of `blockSize` bytes (at
// least 1). kResultIOError for a missing stream, a short write, and a read
// that the stream reports as failed (ReadFailed); a stream that cannot tell a
// failure from the end of its data ends the copy there. Large blocks save
// calls on unbuffered file streams.
Result CopyStream(InputStream* input, OutputStream* output, uint32_t blockSize = kCopyBlockSize);

// The 20-byte ZipIt field: 05 27 10 00 "ZPIT", type and creator high byte
// first, 4 zero bytes. False, and `field` untouched, when both codes are 0.
bool MakeZipItExtraField(uint32_t type, uint32_t creator, std::vector<uint8_t>& field);
// Finds a ZipIt field (12 or more data bytes) among the blocks of an extra
// field and reads its type and creator. Never reads past `length`.
bool FindZipItExtraField(const uint8_t* data, uint32_t length, uint32_t& type, uint32_t& creator);

// A new, empty, private temporary file "zeb" + random + "temp".
bool CreateTempFile(vendra::tqs::TqFile& out);
// A new, empty, private file beside `file` (CoreFileUtils::CreateTempFileBeside),
// its folder made when missing, so that the rename onto `file` that ends a
// whole-file write stays on one file system.
bool CreateTempFileBeside(const vendra::tqs::TqFile& file, vendra::tqs::TqFile& temp);
// Moves the file of one "file" URI onto another, replacing it. kResultFailed
// when either URI names no file or the move fails.
Result MoveFileURI(const URI& source, const URI& destination);
// Moves a finished private temporary file onto the file it was made for,
// which keeps the permissions it had, or gets those the user's umask gives
// a new file (CoreFileUtils::MoveIntoPlace). kResultFailed as MoveFileURI.
Result MoveTempFileIntoPlace(const URI& temp, const URI& destination);
// "Manifest.fvjb", relative.
vendra::tqs::TqPath GetDefaultManifestPath();
// The default manifest path in any letter case: on a disk that ignores case,
// any of them would take the manifest's place.
bool IsDefaultManifestPath(const vendra::tqs::TqPath& path);
// "name2.ext" for the name "name.ext" and 2 ("name2" without an extension):
// the name a copy takes when the plain one is in use.
vendra::tqs::TqString NumberedName(const vendra::tqs::TqPathComponent& name, int counter);
// True when the file has a Mac type or creator that is not 0.
bool GetMacTypeAndCreator(const URI& uri, uint32_t& type, uint32_t& creator);
// The modification time as a FILETIME, 0 when the URI gives no file.
uint64_t GetFileModificationTime(const URI& uri);
uint64_t GetFileModificationTime(const vendra::tqs::TqFile& file);
// Whether two FILETIMEs fall into the same two-second step of local DOS
// time. False when either cannot be written as a DOS time.
bool DosTimesEqual(uint64_t a, uint64_t b);

// An entry path the library accepts: not empty, valid, and no component that
// holds a character below U+0020 or U+007F, or that ends with ".".
bool IsValidPackagePath(const vendra::tqs::TqPath& path);
// The stricter check for entry paths that become file paths: relative, at
// least one component, and no component that is empty, "." or "..", or that
// holds "/", "\" or NUL. What passes can be joined to a folder without
// leaving it.
bool IsSafeRelativePath(const vendra::tqs::TqPath& path);

// Case-insensitive comparison by code point, lower-cased with the user's
// character-type locale (a UTF-8 one when the user's is plain "C"); negative,
// 0 or positive. The process's locale is never changed.
int32_t CompareNoCase(const vendra::tqs::TqString& a, const vendra::tqs::TqString& b);
// The code points of `text` lower-cased as CompareNoCase does: two texts
// compare equal exactly when their folded forms are equal.
std::u32string FoldNoCase(const vendra::tqs::TqString& text);
// A hash of the folded form, without making it: texts that compare equal
// under CompareNoCase hash alike.
size_t HashNoCase(const vendra::tqs::TqString& text);
// strtod in the "C" locale over the longest prefix that is a number (0 when
// none is). False, and `value` untouched, when a character is above U+00FF.
bool StringToDouble(const vendra::tqs::TqString& text, double& value);
// Name="value" pairs of processing-instruction data. Names are ASCII letters;
// a backslash in a value is dropped; a later name replaces an earlier one.
// False for anything else, keeping the pairs read before the fault.
bool ParsePseudoAttributes(const vendra::tqs::TqString& data,
                           std::map<vendra::tqs::TqString, vendra::tqs::TqString>& attributes);

}  // namespace zeblib

#endif  // ZEBLIB_PACKAGEUTILS_H_
