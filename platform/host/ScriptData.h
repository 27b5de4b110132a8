// Typed values of the scripting and DOM layer, and attribute lists.
//
// A ScriptData is one value: a string, an integer, a real, a boolean, a
// reference to an object of the same database, a list of values, or a
// record of (script ID, value) fields. References are by UID; a reference
// read from outside the database, not resolved yet, carries the Self text
// of its target instead (UID 0). Values persist through a host stream.
// A file travels as the text of its absolute path.
#ifndef PLATFORM_HOST_SCRIPTDATA_H_
#define PLATFORM_HOST_SCRIPTDATA_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/host/Files.h"
#include "platform/host/Types.h"
#include "platform/host/WideString.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IQzStream;
class ScriptData;
struct RequestContext;

// Why a value does not convert.
constexpr HostError kScriptErrorNotText = 0x00F00504;
constexpr HostError kScriptErrorNotAFile = 0x00F00505;
constexpr HostError kScriptErrorNoSuchFile = 0x00F00506;

struct ScriptField;
using ScriptRecord = std::vector<ScriptField>;

class ScriptData {
 public:
  enum class Kind : uint8_t { kEmpty, kString, kInt, kReal, kBool, kObject, kList, kRecord };

  ScriptData() = default;
  static ScriptData String(WideString text);
  static ScriptData Int(int64_t value);
  static ScriptData Real(double value);
  static ScriptData Bool(bool value);
  static ScriptData Object(UID target);
  // A reference known only by its target's Self text.
  static ScriptData UnresolvedObject(WideString self);
  static ScriptData List(std::vector<ScriptData> items);
  static ScriptData Record(ScriptRecord fields);

  Kind GetKind() const { return kind_; }
  bool IsObject() const { return kind_ == Kind::kObject; }
  const WideString& GetString() const { return text_; }
  int64_t GetInt() const { return int_; }
  double GetReal() const { return real_; }
  bool GetBool() const { return int_ != 0; }
  UID GetObject() const { return kind_ == Kind::kObject ? uid_ : kInvalidUID; }
  // The Self text of an unresolved reference; empty otherwise.
  const WideString& GetObjectSelf() const { return text_; }
  const std::vector<ScriptData>& GetList() const { return list_; }
  const ScriptRecord& GetRecord() const { return record_; }

  // 0 with the file for text that names an absolute path; with
  // `mayNotExist` false the file must exist too. Otherwise a kScriptError
  // code and `out` unchanged.
  HostError GetFile(FVFile* out, const RequestContext& context, bool16 mayNotExist) const;
  // 0 with the text for a text value, else kScriptErrorNotText.
  HostError GetWideString(WideString& out) const;

  // Same kind and same value; lists and records item by item, in order.
  bool IsEqual(const ScriptData& other) const;
  // A short text for tracing, not a format anyone reads back.
  WideString GetValueAsString() const;

  // Every object this value refers to, lists and records included, in order.
  void CollectObjects(std::vector<UID>& out) const;
  // Replaces references to `from` by `to`; a `to` of 0 drops them from lists
  // and records and leaves a single reference empty. True when it changed.
  bool ReplaceObject(UID from, UID to);

  // Reads or writes the value by the stream's direction; a short read leaves
  // an empty value.
  void ReadWrite(IQzStream* stream);

 private:
  Kind kind_ = Kind::kEmpty;
  WideString text_;
  int64_t int_ = 0;
  double real_ = 0;
  UID uid_ = kInvalidUID;
  std::vector<ScriptData> list_;
  ScriptRecord record_;
};

struct ScriptField {
  ScriptID id = 0;
  ScriptData value;
};

// One attribute of a DOM element; an element's attributes keep their order.
struct DOMAttribute {
  ScriptID id = 0;
  ScriptData value;
};
using DOMAttributeValue = ScriptData;
using DOMAttributeList = std::vector<DOMAttribute>;

namespace host {

// The attribute's value, or null when the list lacks it.
const ScriptData* FindAttribute(const DOMAttributeList& attributes, ScriptID id);
// Replaces the attribute or appends it.
void SetAttribute(DOMAttributeList& attributes, ScriptID id, ScriptData value);
// A four-character code as its text ("pnam").
std::string ScriptIDText(ScriptID id);

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_SCRIPTDATA_H_
