// The plug-in's thin wrapper over the platform's XMP toolkit (exempi).
//
// Toolkit and Meta are the seam: the one exempi implementation sits behind
// DefaultToolkit(), and tests put a failing fake in its place. Every failure
// of the toolkit is thrown as xmp::Error; callers catch it where a record
// is made. The toolkit is initialised once per process, before its first
// use, and terminated at exit.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBXMP_H_
#define SOURCE_COMPONENTS_ZEB_ZEBXMP_H_

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace zeb::xmp {

// The standard XMP form flags.
constexpr uint32_t kPropValueIsStruct = 0x100;
constexpr uint32_t kPropArrayIsUnordered = 0x200;
// The index of an array's last item in a composed path.
constexpr int32_t kLastItem = -1;

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One metadata object. Paths are relative to the schema `ns`: the first
// step carries no prefix, the later ones do ("List[last()]/zeb:Name").
class Meta {
 public:
  virtual ~Meta() = default;
  // Appends an item to the array at `arrayPath`, making the array with
  // `arrayOptions` when it does not exist. A null value leaves the item's
  // value empty, as a structure's is.
  virtual void AppendArrayItem(const char* ns, const std::string& arrayPath, uint32_t arrayOptions,
                               const char* value, uint32_t itemOptions) = 0;
  virtual void SetProperty(const char* ns, const std::string& path, const std::string& value, uint32_t options) = 0;
  // Empty `newline` and `indent` choose the toolkit's own.
  virtual std::string Serialize(uint32_t options, uint32_t padding, const char* newline, const char* indent,
                                int32_t baseIndent) = 0;
};

class Toolkit {
 public:
  virtual ~Toolkit() = default;
  virtual void RegisterNamespace(const char* uri, const char* prefix) = 0;
  virtual std::unique_ptr<Meta> NewMeta() = 0;
};

// The exempi toolkit.
Toolkit& DefaultToolkit();

// "Array[N]" for an index from 1, "Array[last()]" for kLastItem.
std::string ComposeArrayItemPath(const std::string& arrayPath, int32_t index);
// "Struct/prefix:Field".
std::string ComposeStructFieldPath(const std::string& structPath, const std::string& prefix,
                                   const std::string& field);

}  // namespace zeb::xmp

#endif  // SOURCE_COMPONENTS_ZEB_ZEBXMP_H_
