// The host's text types: WideString (UTF-16) and QzString (text that the
// host may translate before showing it).
#ifndef PLATFORM_HOST_WIDESTRING_H_
#define PLATFORM_HOST_WIDESTRING_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/host/Types.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class WideString {
 public:
  WideString() = default;
  explicit WideString(std::u16string units) : units_(std::move(units)) {}
  WideString(const char16_t* units);  // NOLINT: implicit, as literals are common
  WideString(const char16_t* units, size_t count) : units_(units, count) {}
  // Malformed UTF-8 becomes U+FFFD.
  static WideString FromUTF8(std::string_view utf8);

  bool IsEmpty() const { return units_.empty(); }
  size_t Length() const { return units_.size(); }
  const std::u16string& Units() const { return units_; }
  const char16_t* GrabUTF16Buffer() const { return units_.c_str(); }
  std::string ToUTF8() const;

  WideString& Append(const WideString& text) {
    units_ += text.units_;
    return *this;
  }
  void Clear() { units_.clear(); }

  bool operator==(const WideString& other) const = default;
  bool operator<(const WideString& other) const { return units_ < other.units_; }

 private:
  std::u16string units_;
};

class QzString {
 public:
  QzString() = default;
  explicit QzString(WideString text, bool16 translatable = kFalse)
      : text_(std::move(text)), translatable_(translatable) {}

  const WideString& GetText() const { return text_; }
  bool16 IsTranslatable() const { return translatable_; }
  void SetTranslatable(bool16 translatable) { translatable_ = translatable; }

  bool operator==(const QzString& other) const = default;

 private:
  WideString text_;
  bool16 translatable_ = kFalse;
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_WIDESTRING_H_
