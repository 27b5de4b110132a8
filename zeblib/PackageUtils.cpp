/*
 * Supports package copying, file replacement, metadata matching and name checks with small
 * helpers. Comparison, folding and hashing all walk UTF-16 text through NextCodePoint and
 * TqLocale::ToLower, and must go on folding alike to agree with each other. The URI functions
 * first turn each URI into a TqFile, then leave the disk work to TqFile or CoreFileUtils. The two
 * functions for the ZipIt field share one byte layout, so a change to one needs the same change in
 * the other.
 */
#include "zeblib/PackageUtils.h"

#include <cstring>
#include <memory>
#include <string>

#include "platform/tqs/CoreFileUtils.h"
#include "platform/tqs/TqLocale.h"
#include "zeblib/DosDateTime.h"

namespace zeblib {

using vendra::tqs::TqFile;
using vendra::tqs::TqPath;
using vendra::tqs::TqPathComponent;
using vendra::tqs::TqString;

namespace {

using vendra::tqs::CoreFileUtils;
using vendra::tqs::kTqPathSlash;
using vendra::tqs::TqLocale;
using vendra::tqs::TqOSTypeAttribute;
using vendra::tqs::TqTimeAttribute;

// Read low byte first, as ZIP stores its numbers, this matches the bytes 05 27 that
// MakeZipItExtraField writes; only the type and creator are high byte first.
constexpr uint16_t kZipItTag = 0x2705;

uint32_t ReadBE32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void AppendBE32(uint32_t v, std::vector<uint8_t>& out) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

uint16_t ReadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool IsWhitespace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

Result CopyStream(InputStream* input, OutputStream* output, uint32_t blockSize) {
  if (input == nullptr || output == nullptr) return kResultIOError;
  // A block of 0 would make the first Read return 0, which the loop takes for the end of the data.
  if (blockSize == 0) blockSize = kCopyBlockSize;
  // Not zeroed: at 64 KiB a block per small file would cost more to clear
  // than the file to copy.
  auto buffer = std::make_unique_for_overwrite<uint8_t[]>(blockSize);
  // A Read of 0 ends the loop for a failure as well as for the end, so ReadFailed is asked
  // afterwards. What was written before an error stays in the output.
  for (uint32_t n; (n = input->Read(buffer.get(), blockSize)) != 0;) {
    if (output->Write(buffer.get(), n) != n) return kResultIOError;
  }
  return input->ReadFailed() ? kResultIOError : kResultOk;
}

bool MakeZipItExtraField(uint32_t type, uint32_t creator, std::vector<uint8_t>& field) {
  if (type == 0 && creator == 0) return false;
  // The size bytes 10 00 mean 16 data bytes: the 4 of "ZPIT", 4 each for type and creator, and the
  // 4 zeros.
  field = {0x05, 0x27, 0x10, 0x00, 'Z', 'P', 'I', 'T'};
  AppendBE32(type, field);
  AppendBE32(creator, field);
  field.insert(field.end(), 4, 0);
  return true;
}

bool FindZipItExtraField(const uint8_t* data, uint32_t length, uint32_t& type, uint32_t& creator) {
  if (data == nullptr) return false;
  uint32_t pos = 0;
  while (length - pos >= 4) {
    uint16_t tag = ReadLE16(data + pos);
    uint16_t size = ReadLE16(data + pos + 2);
    const uint8_t* body = data + pos + 4;
    // Compares with what is left, so that pos never passes length and the unsigned subtraction in
    // the loop condition cannot wrap. In a 20-byte field at pos 0, a size of 16 fits exactly and
    // 17 is refused.
    if (size > length - pos - 4) return false;
    // The size test comes first because the signature and both codes take up 12 bytes. A block
    // with this tag but other content is skipped like a foreign one.
    if (tag == kZipItTag && size >= 12 && memcmp(body, "ZPIT", 4) == 0) {
      type = ReadBE32(body + 4);
      creator = ReadBE32(body + 8);
      return true;
    }
    pos += 4 + size;
  }
  return false;
}

bool CreateTempFile(TqFile& out) {
  return CoreFileUtils::CreateUniqueTempFile(TqString("zeb"), TqString("temp"), out);
}

bool CreateTempFileBeside(const TqFile& file, TqFile& temp) {
  // The order matters: the parent is asked for only when there is one, and the folder must exist
  // before a file can be made in it.
  return file.HasParentPath() && TqFile(file.GetParentPath()).MakeDirectory(true) &&
         CoreFileUtils::CreateTempFileBeside(file, temp);
}

Result MoveFileURI(const URI& source, const URI& destination) {
  TqFile from;
  TqFile to;
  if (!source.ToFile(from) || !destination.ToFile(to)) return kResultFailed;
  return CoreFileUtils::MoveFileW(from, to, false) ? kResultOk : kResultFailed;
}

Result MoveTempFileIntoPlace(const URI& temp, const URI& destination) {
  TqFile from;
  TqFile to;
  if (!temp.ToFile(from) || !destination.ToFile(to)) return kResultFailed;
  return CoreFileUtils::MoveIntoPlace(from, to, vendra::tqs::TqNewFileMode::kUmask) ? kResultOk : kResultFailed;
}

TqPath GetDefaultManifestPath() { return TqPath(TqString("Manifest.fvjb"), kTqPathSlash); }

bool IsDefaultManifestPath(const TqPath& path) {
  return CompareNoCase(path.GetPath(kTqPathSlash), GetDefaultManifestPath().GetPath(kTqPathSlash)) == 0;
}

TqString NumberedName(const TqPathComponent& name, int counter) {
  TqString numbered = name.GetBase();
  numbered.Append(TqString(std::to_string(counter)));
  TqString extension = name.GetExtension();
  if (!extension.IsEmpty()) numbered.Append(u'.').Append(extension);
  return numbered;
}

bool GetMacTypeAndCreator(const URI& uri, uint32_t& type, uint32_t& creator) {
  TqFile file;
  uint32_t c = 0;
  uint32_t t = 0;
  // Past this line both outputs are written, even when the result is false because both codes are
  // 0.
  if (!uri.ToFile(file) || !file.GetAttributes(c, t)) return false;  // creator comes first
  type = t;
  creator = c;
  return t != 0 || c != 0;
}

uint64_t GetFileModificationTime(const URI& uri) {
  TqFile file;
  return uri.ToFile(file) ? GetFileModificationTime(file) : 0;
}

uint64_t GetFileModificationTime(const TqFile& file) {
  uint64_t time = 0;
  file.GetAttribute(TqTimeAttribute::kModified, time);
  return time;
}

bool DosTimesEqual(uint64_t a, uint64_t b) {
  uint16_t dateA;
  uint16_t timeA;
  uint16_t dateB;
  uint16_t timeB;
  // The four parts start out unset, so they may be compared only after both conversions succeed.
  if (!FileTimeToDosDateTime(a, dateA, timeA) || !FileTimeToDosDateTime(b, dateB, timeB)) {
    return false;
  }
  return dateA == dateB && timeA == timeB;
}

bool IsValidPackagePath(const TqPath& path) {
  if (path.IsEmpty() || !path.IsValid()) return false;
  for (const TqPathComponent& component : path) {
    const std::u16string& name = component.Get().Units();
    for (char16_t c : name) {
      if (c < 0x20 || c == 0x7F) return false;
    }
    // This also refuses "." and "..". The empty test only guards back(): an empty component passes
    // here and is refused by IsSafeRelativePath.
    if (!name.empty() && name.back() == u'.') return false;
  }
  return true;
}

bool IsSafeRelativePath(const TqPath& path) {
  // Without the size test a path with no components would skip the loop and pass.
  if (!path.IsRelative() || path.Size() == 0) return false;
  for (const TqPathComponent& component : path) {
    const std::u16string& name = component.Get().Units();
    // The explicit length 3 keeps the NUL in the searched set; without it the literal would end
    // there and NUL would go unnoticed.
    if (name.empty() || name == u"." || name == u".." ||
        name.find_first_of(std::u16string(u"/\\\0", 3)) != std::u16string::npos) {
      return false;
    }
  }
  return true;
}

int32_t CompareNoCase(const TqString& a, const TqString& b) {
  const std::u16string& x = a.Units();
  const std::u16string& y = b.Units();
  size_t i = 0;
  size_t j = 0;
  // The indexes move separately because a code point takes one or two units, and the two texts may
  // differ in this. Comparing code points puts U+FF5E before U+10000, whereas comparing raw units
  // would put the surrogate 0xD800 first.
  while (i < x.size() && j < y.size()) {
    auto cx = static_cast<int64_t>(TqLocale::ToLower(vendra::tqs::NextCodePoint(x, i)));
    auto cy = static_cast<int64_t>(TqLocale::ToLower(vendra::tqs::NextCodePoint(y, j)));
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  // When one text is the beginning of the other, the shorter sorts first: "abc" against "abcd"
  // gives -1.
  if (i < x.size()) return 1;
  if (j < y.size()) return -1;
  return 0;
}

std::u32string FoldNoCase(const TqString& text) {
  const std::u16string& units = text.Units();
  std::u32string folded;
  // The unit count is an upper bound, since no code point takes less than one unit.
  folded.reserve(units.size());
  for (size_t i = 0; i < units.size();) folded.push_back(TqLocale::ToLower(vendra::tqs::NextCodePoint(units, i)));
  return folded;
}

size_t HashNoCase(const TqString& text) {
  const std::u16string& units = text.Units();
  uint64_t hash = 14695981039346656037ull;  // FNV-1a over the folded code points
  for (size_t i = 0; i < units.size();) {
    // Each folded code point is mixed in whole, not byte by byte. A folding that differed from
    // CompareNoCase would give equal names different hashes.
    hash = (hash ^ TqLocale::ToLower(vendra::tqs::NextCodePoint(units, i))) * 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

bool StringToDouble(const TqString& text, double& value) {
  std::string bytes;
  bytes.reserve(text.UTF16Count());
  for (char16_t c : text.Units()) {
    // Each character becomes one byte, so a larger one would be cut to a different character:
    // U+0131 would turn into 0x31, the digit "1".
    if (c > 0xFF) return false;
    bytes.push_back(static_cast<char>(c));
  }
  value = TqLocale::ParseDouble(bytes.c_str());
  return true;
}

bool ParsePseudoAttributes(const TqString& data, std::map<TqString, TqString>& attributes) {
  enum class State { kBetween, kName, kBeforeEquals, kBeforeValue, kValue };
  attributes.clear();
  State state = State::kBetween;
  TqString name;
  TqString value;
  for (char16_t c : data.Units()) {
    switch (state) {
      // No space is needed between pairs, so a="1"b="2" gives two. A digit or punctuation mark
      // where a name should start ends the parse.
      case State::kBetween:
        if (IsWhitespace(c)) break;
        if (!IsAsciiLetter(c)) return false;
        name = TqString();
        name.Append(c);
        state = State::kName;
        break;
      case State::kName:
        if (IsAsciiLetter(c)) {
          name.Append(c);
        } else if (IsWhitespace(c)) {
          state = State::kBeforeEquals;
        } else if (c == u'=') {
          state = State::kBeforeValue;
        } else {
          return false;
        }
        break;
      case State::kBeforeEquals:
        if (c == u'=') state = State::kBeforeValue;
        break;
      case State::kBeforeValue:
        if (IsWhitespace(c)) break;
        if (c != u'"') return false;
        value = TqString();
        state = State::kValue;
        break;
      case State::kValue:
        if (c == u'"') {
          // The pair is stored only at its closing quote, so a value cut off by the end of the
          // data leaves no entry.
          attributes[name] = value;
          state = State::kBetween;
        } else if (c != u'\\') {
          value.Append(c);
        }
        break;
    }
  }
  // Data that ends inside a pair fails, while empty or blank data succeeds with no attributes.
  return state == State::kBetween;
}

}  // namespace zeblib
