#include "platform/tqs/TqString.h"

#include <algorithm>

namespace vendra::tqs {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }


void AppendUTF16(char32_t cp, std::u16string& out) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 | (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
  }
}

// Decodes one well-formed UTF-8 sequence at text[i]; advances i past what it
// consumed. Overlong forms, surrogates and values past U+10FFFF are malformed.
char32_t DecodeUTF8(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  size_t length;
  char32_t cp;
  char32_t min;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  size_t k = 1;
  for (; k < length; ++k) {
    if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) break;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  if (k < length) {  // cut short: skip what was read of it
    i += k;
    return kReplacement;
  }
  i += length;
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

}  // namespace

char32_t NextCodePoint(const std::u16string& units, size_t& index) {
  char32_t c = units[index++];
  if (IsHighSurrogate(static_cast<char16_t>(c)) && index < units.size() && IsLowSurrogate(units[index])) {
    c = 0x10000 + ((c - 0xD800) << 10) + (units[index++] - 0xDC00);
  }
  return c;
}

size_t EncodeUTF8(char32_t c, char (&out)[4]) {
  const auto byte = [](char32_t v) { return static_cast<char>(v); };
  if (c < 0x80) {
    out[0] = byte(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = byte(0xC0 | (c >> 6));
    out[1] = byte(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = byte(0xE0 | (c >> 12));
    out[1] = byte(0x80 | ((c >> 6) & 0x3F));
    out[2] = byte(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = byte(0xF0 | (c >> 18));
  out[1] = byte(0x80 | ((c >> 12) & 0x3F));
  out[2] = byte(0x80 | ((c >> 6) & 0x3F));
  out[3] = byte(0x80 | (c & 0x3F));
  return 4;
}

TqString::TqString(const char* ascii) : TqString(std::string_view(ascii ? ascii : "")) {}

TqString::TqString(std::string_view ascii) {
  units_.reserve(ascii.size());
  for (char c : ascii) units_.push_back(static_cast<unsigned char>(c));
}

TqString::TqString(const char16_t* units) {
  if (units) units_ = units;
}

TqString::TqString(const char16_t* units, size_t count) { SetBuffer(units, count); }

int TqString::Compare(const TqString& other) const { return units_.compare(other.units_); }

size_t TqString::CharCount() const {
  size_t count = 0;
  for (size_t i = 0; i < units_.size(); ++i) {
    if (IsHighSurrogate(units_[i]) && i + 1 < units_.size() && IsLowSurrogate(units_[i + 1])) ++i;
    ++count;
  }
  return count;
}

char16_t TqString::GetChar(size_t index) const {
  return index < units_.size() ? units_[index] : u'\0';
}

void TqString::SetChar(size_t index, char16_t unit) {
  if (index < units_.size()) units_[index] = unit;
}

int32_t TqString::IndexOf(char16_t unit, size_t from) const {
  size_t at = units_.find(unit, from);
  return at == std::u16string::npos ? -1 : static_cast<int32_t>(at);
}

int32_t TqString::IndexOf(const TqString& text, size_t from) const {
  size_t at = units_.find(text.units_, from);
  return at == std::u16string::npos ? -1 : static_cast<int32_t>(at);
}

TqString TqString::Substring(size_t start, size_t count) const {
  if (start >= units_.size()) return TqString();
  return TqString(units_.substr(start, count));
}

TqString& TqString::Append(const TqString& text) {
  units_ += text.units_;
  return *this;
}

TqString& TqString::Append(char16_t unit) {
  units_.push_back(unit);
  return *this;
}

TqString& TqString::Append(const char* ascii) { return Append(TqString(ascii)); }

void TqString::Remove(size_t start, size_t count) {
  if (start < units_.size()) units_.erase(start, count);
}

void TqString::SetBuffer(const char16_t* units, size_t count) {
  if (units == nullptr) {
    units_.clear();
  } else {
    units_.assign(units, count);
  }
}

TqString8 TqStringToUTF8(const TqString& text) {
  const std::u16string& u = text.Units();
  std::string out;
  out.reserve(u.size());
  char bytes[4];
  for (size_t i = 0; i < u.size();) {
    char32_t cp = NextCodePoint(u, i);
    out.append(bytes, EncodeUTF8(IsSurrogate(cp) ? kReplacement : cp, bytes));
  }
  return TqString8(std::move(out));
}

TqString UTF8ToTqString(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) AppendUTF16(DecodeUTF8(text, i), out);
  return TqString(std::move(out));
}

TqString UTF8ToTqString(const TqString8& text) { return UTF8ToTqString(std::string_view(text.str())); }

std::string EscapeControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const unsigned char c : text) {
    if (c >= 0x20 && c != 0x7F) {
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace vendra::tqs
