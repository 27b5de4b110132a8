// TqString: the foundation library's UTF-16 string, and TqString8, its UTF-8 text.
//
// A TqString owns its code units. Comparison is by code unit, with no locale,
// so the order of maps keyed by TqString is the same on every machine.
// Conversions to and from UTF-8 replace malformed input (invalid bytes, lone
// surrogates) with U+FFFD rather than fail.
#ifndef PLATFORM_TQS_TQSTRING_H_
#define PLATFORM_TQS_TQSTRING_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vendra::tqs {

class TqString8 {
 public:
  TqString8() = default;
  explicit TqString8(std::string text) : text_(std::move(text)) {}

  const char* c_str() const { return text_.c_str(); }
  size_t size() const { return text_.size(); }
  const std::string& str() const { return text_; }

  bool operator==(const TqString8& other) const = default;

 private:
  std::string text_;
};

class TqString {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  TqString() = default;
  // Bytes are taken one unit each, so ASCII text keeps its meaning.
  TqString(const char* ascii);  // NOLINT: implicit, as literals are common
  explicit TqString(std::string_view ascii);
  explicit TqString(const char16_t* units);  // zero-terminated
  TqString(const char16_t* units, size_t count);
  explicit TqString(std::u16string units) : units_(std::move(units)) {}

  bool operator==(const TqString& other) const { return units_ == other.units_; }
  bool operator!=(const TqString& other) const { return units_ != other.units_; }
  bool operator<(const TqString& other) const { return units_ < other.units_; }
  // Negative, zero or positive, by code unit.
  int Compare(const TqString& other) const;

  bool IsEmpty() const { return units_.empty(); }
  size_t UTF16Count() const { return units_.size(); }
  // Code points; a surrogate pair counts once.
  size_t CharCount() const;

  // Unit access; an index past the end reads 0 and writes nothing.
  char16_t GetChar(size_t index) const;
  void SetChar(size_t index, char16_t unit);

  // First index at or after `from`, or -1.
  int32_t IndexOf(char16_t unit, size_t from = 0) const;
  int32_t IndexOf(const TqString& text, size_t from = 0) const;

  // Clamped to the string; never throws.
  TqString Substring(size_t start, size_t count = npos) const;

  TqString& Append(const TqString& text);
  TqString& Append(char16_t unit);
  TqString& Append(const char* ascii);
  void Remove(size_t start, size_t count = npos);
  void Clear() { units_.clear(); }
  void SetBuffer(const char16_t* units, size_t count);

  // Zero-terminated UTF-16, valid until the string next changes.
  const char16_t* GrabWString() const { return units_.c_str(); }
  const std::u16string& Units() const { return units_; }

 private:
  std::u16string units_;
};

// The code point that starts at units[index], moving `index` past it. A lone
// surrogate comes back as itself (see IsSurrogate), for callers that pass it
// on or refuse it; `index` must be below the size.
char32_t NextCodePoint(const std::u16string& units, size_t& index);
inline constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
// Writes the UTF-8 form of a code point (a lone surrogate too, as its
// three-byte form) into `out`; the number of bytes, 1 to 4.
size_t EncodeUTF8(char32_t c, char (&out)[4]);

TqString8 TqStringToUTF8(const TqString& text);
TqString UTF8ToTqString(const TqString8& text);
TqString UTF8ToTqString(std::string_view text);

// `text` with its control characters written as escapes ("\n", "\t",
// "\x1B"), so a name printed for a user stays on one line and shows what
// it holds; every other byte is kept.
std::string EscapeControlCharacters(std::string_view text);

// Convenience for callers that hold std::string.
inline std::string ToUTF8(const TqString& text) { return TqStringToUTF8(text).str(); }

}  // namespace vendra::tqs

#endif  // PLATFORM_TQS_TQSTRING_H_
