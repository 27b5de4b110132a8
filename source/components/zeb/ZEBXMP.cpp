/*
 * Wraps exempi's C calls in the Toolkit and Meta interfaces and turns their failures into Error.
 * DefaultToolkit gives one shared toolkit, whose methods go through TheLibrary first, so that
 * exempi is initialised before it is used. Each metadata object the toolkit makes owns its exempi
 * handle. The two path helpers only join text and need no library.
 */
#include "source/components/zeb/ZEBXMP.h"

#include <exempi/xmp.h>

#include "source/components/zeb/ZEBConversions.h"

namespace zeb::xmp {
namespace {

// Must run right after the failed call, before another exempi call can change the error code read
// here.
[[noreturn]] void Fail(const char* what) {
  throw Error(std::string(what) + " failed (XMP error " + DecimalText(xmp_get_error()) + ")");
}

// Every registration fails until xmp_init has run once in the process.
class Library {
 public:
  Library() : ready_(xmp_init()) {}
  ~Library() {
    if (ready_) xmp_terminate();
  }
  void Require() const {
    if (!ready_) throw Error("the XMP toolkit could not be initialised");
  }

 private:
  bool ready_;
};

const Library& TheLibrary() {
  // Made on first use and destroyed at exit. If initialising fails it is not tried again, and each
  // later Require throws.
  static const Library library;
  return library;
}

struct StringDeleter {
  void operator()(_XmpString* s) const { xmp_string_free(s); }
};

class ExempiMeta final : public Meta {
 public:
  // Takes over the handle. Copying is ruled out below because two owners would free it twice.
  explicit ExempiMeta(XmpPtr xmp) : xmp_(xmp) {}
  ~ExempiMeta() override { xmp_free(xmp_); }
  ExempiMeta(const ExempiMeta&) = delete;
  ExempiMeta& operator=(const ExempiMeta&) = delete;

  void AppendArrayItem(const char* ns, const std::string& arrayPath, uint32_t arrayOptions, const char* value,
                       uint32_t itemOptions) override {
    if (!xmp_append_array_item(xmp_, ns, arrayPath.c_str(), arrayOptions, value, itemOptions)) {
      Fail("appending an array item");
    }
  }
  void SetProperty(const char* ns, const std::string& path, const std::string& value, uint32_t options) override {
    if (!xmp_set_property(xmp_, ns, path.c_str(), value.c_str(), options)) Fail("setting a property");
  }
  std::string Serialize(uint32_t options, uint32_t padding, const char* newline, const char* indent,
                        int32_t baseIndent) override {
    std::unique_ptr<_XmpString, StringDeleter> buffer(xmp_string_new());
    if (!buffer) Fail("making a string");
    if (!xmp_serialize_and_format(xmp_, buffer.get(), options, padding, newline, indent, baseIndent)) {
      Fail("serialising");
    }
    // The text belongs to buffer, so it is copied before buffer is freed on return.
    const char* text = xmp_string_cstr(buffer.get());
    return text ? std::string(text) : std::string();
  }

 private:
  XmpPtr xmp_;
};

class ExempiToolkit final : public Toolkit {
 public:
  void RegisterNamespace(const char* uri, const char* prefix) override {
    TheLibrary().Require();
    if (!xmp_register_namespace(uri, prefix, nullptr)) Fail("registering a namespace");
  }
  std::unique_ptr<Meta> NewMeta() override {
    TheLibrary().Require();
    XmpPtr xmp = xmp_new_empty();
    if (!xmp) Fail("making metadata");
    return std::make_unique<ExempiMeta>(xmp);
  }
};

}  // namespace

Toolkit& DefaultToolkit() {
  static ExempiToolkit toolkit;
  return toolkit;
}

std::string ComposeArrayItemPath(const std::string& arrayPath, int32_t index) {
  // kLastItem is -1, so it must be tested before the range check. For "List", -1 gives
  // "List[last()]", 3 gives "List[3]" and 0 throws.
  if (index == kLastItem) return arrayPath + "[last()]";
  if (index < 1) throw Error("array items are counted from 1");
  return arrayPath + "[" + DecimalText(index) + "]";
}

std::string ComposeStructFieldPath(const std::string& structPath, const std::string& prefix,
                                   const std::string& field) {
  return structPath + "/" + prefix + ":" + field;
}

}  // namespace zeb::xmp
