/*
 * Builds, compares, searches and persists ScriptData values, and finds or sets entries in
 * attribute lists. The static makers set the kind and the member that goes with it and leave the
 * others at their defaults; the methods below rely on that. ReadWrite hands over to XferData,
 * which serves both directions and recurses into lists and records, so the order of its transfers
 * is the stored format. Reading builds a new value and assigns it, while writing leaves the value
 * as it was.
 */
#include "platform/host/ScriptData.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/host/Stream.h"

namespace {

// Deeper values are not written; a damaged or hostile stream cannot make a
// read recurse without end.
constexpr int kMaxDepth = 32;
// Bounds both the units of a text and the items of a list or record when reading. At the limit a
// text takes 2,097,152 bytes, which still fits the int32_t byte count.
constexpr uint32_t kMaxItems = 1u << 20;

// The length goes first, in UTF-16 units, then the units themselves at two bytes each: a text of 3
// units is a length of 3 followed by 6 bytes.
void XferText(IQzStream* stream, WideString& text) {
  uint32_t length = static_cast<uint32_t>(text.Length());
  stream->XferUInt32(length);
  if (!stream->IsReading()) {
    // The transfer call takes a non-const pointer because it serves both directions; on this
    // branch the stream is writing.
    stream->XferExactly(reinterpret_cast<uint8_t*>(const_cast<char16_t*>(text.GrabUTF16Buffer())),
                        static_cast<int32_t>(length * 2));
    return;
  }
  if (length > kMaxItems) {
    text = WideString();
    return;
  }
  std::u16string units(length, u'\0');
  if (!stream->XferExactly(reinterpret_cast<uint8_t*>(units.data()), static_cast<int32_t>(length * 2))) {
    // A short read gives an empty text, not one padded with zeros.
    units.clear();
  }
  text = WideString(std::move(units));
}

// Travels as two 32-bit halves, the low one first: 0x0000000100000002 goes as 2, then 1. The casts
// to unsigned keep the sign bit from spreading when shifted, so -1 goes as two words of 0xFFFFFFFF
// and comes back as -1.
void XferInt64(IQzStream* stream, int64_t& value) {
  uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(value));
  uint32_t high = static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32);
  stream->XferUInt32(low);
  stream->XferUInt32(high);
  value = static_cast<int64_t>(static_cast<uint64_t>(high) << 32 | low);
}

// Declared early because ReadData and XferData call each other.
void XferData(IQzStream* stream, ScriptData& value, int depth);

ScriptData ReadData(IQzStream* stream, int depth) {
  ScriptData value;
  XferData(stream, value, depth);
  return value;
}

}  // namespace

ScriptData ScriptData::String(WideString text) {
  ScriptData d;
  d.kind_ = Kind::kString;
  d.text_ = std::move(text);
  return d;
}

ScriptData ScriptData::Int(int64_t value) {
  ScriptData d;
  d.kind_ = Kind::kInt;
  d.int_ = value;
  return d;
}

ScriptData ScriptData::Real(double value) {
  ScriptData d;
  d.kind_ = Kind::kReal;
  d.real_ = value;
  return d;
}

ScriptData ScriptData::Bool(bool value) {
  ScriptData d;
  d.kind_ = Kind::kBool;
  d.int_ = value ? 1 : 0;
  return d;
}

ScriptData ScriptData::Object(UID target) {
  ScriptData d;
  d.kind_ = Kind::kObject;
  d.uid_ = target;
  return d;
}

// Keeps kind kObject with uid_ at 0, so GetObject gives kInvalidUID and CollectObjects passes over
// it until it is resolved.
ScriptData ScriptData::UnresolvedObject(WideString self) {
  ScriptData d;
  d.kind_ = Kind::kObject;
  d.text_ = std::move(self);
  return d;
}

ScriptData ScriptData::List(std::vector<ScriptData> items) {
  ScriptData d;
  d.kind_ = Kind::kList;
  d.list_ = std::move(items);
  return d;
}

ScriptData ScriptData::Record(ScriptRecord fields) {
  ScriptData d;
  d.kind_ = Kind::kRecord;
  d.record_ = std::move(fields);
  return d;
}

// Checks run from cheap to costly: kind, then the form of the path, then the disk. A relative path
// such as "a/b.txt" gives kScriptErrorNotAFile even if such a file exists. A null out is allowed
// and makes the call a pure check.
HostError ScriptData::GetFile(FVFile* out, const RequestContext&, bool16 mayNotExist) const {
  if (kind_ != Kind::kString) return kScriptErrorNotText;
  const std::string path = text_.ToUTF8();
  // A zero character would cut the path short wherever it is used as a C string, so such text is
  // refused.
  if (path.empty() || path.find('\0') != std::string::npos || !std::filesystem::path(path).is_absolute()) {
    return kScriptErrorNotAFile;
  }
  const FVFile file = FVFile::FromUTF8(path);
  if (!mayNotExist && !file.Exists()) return kScriptErrorNoSuchFile;
  if (out) *out = file;
  return kSuccess;
}

HostError ScriptData::GetWideString(WideString& out) const {
  if (kind_ != Kind::kString) return kScriptErrorNotText;
  out = text_;
  return kSuccess;
}

bool ScriptData::IsEqual(const ScriptData& other) const {
  // Kinds are never converted: Int(1) and Bool(true) differ although both hold 1 in int_.
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::kEmpty: return true;
    case Kind::kString: return text_ == other.text_;
    case Kind::kInt:
    case Kind::kBool: return int_ == other.int_;
    case Kind::kReal: return real_ == other.real_;
    case Kind::kObject: return uid_ == other.uid_ && text_ == other.text_;
    case Kind::kList:
      // Passing both end iterators makes lists of different length unequal instead of reading past
      // the shorter one.
      return std::equal(list_.begin(), list_.end(), other.list_.begin(), other.list_.end(),
                        [](const ScriptData& a, const ScriptData& b) { return a.IsEqual(b); });
    case Kind::kRecord:
      return std::equal(record_.begin(), record_.end(), other.record_.begin(), other.record_.end(),
                        [](const ScriptField& a, const ScriptField& b) {
                          return a.id == b.id && a.value.IsEqual(b.value);
                        });
  }
  return false;
}

WideString ScriptData::GetValueAsString() const {
  switch (kind_) {
    case Kind::kEmpty: return WideString();
    case Kind::kString: return text_;
    case Kind::kInt: return WideString::FromUTF8(std::to_string(int_));
    // std::to_string prints six decimals, so 0.5 becomes "0.500000" and very small values show as
    // zero.
    case Kind::kReal: return WideString::FromUTF8(std::to_string(real_));
    case Kind::kBool: return WideString(int_ ? u"true" : u"false");
    case Kind::kObject:
      // A resolved reference to UID 42 shows as "#42", an unresolved one as its Self text.
      return uid_ != kInvalidUID ? WideString::FromUTF8("#" + std::to_string(uid_)) : text_;
    case Kind::kList: return WideString::FromUTF8("[" + std::to_string(list_.size()) + " items]");
    case Kind::kRecord: return WideString::FromUTF8("{" + std::to_string(record_.size()) + " fields}");
  }
  return WideString();
}

// Walks depth first and keeps duplicates; a caller that wants each UID once must filter. list_ and
// record_ are empty for the other kinds, so the loops need no test of the kind.
void ScriptData::CollectObjects(std::vector<UID>& out) const {
  if (kind_ == Kind::kObject && uid_ != kInvalidUID) out.push_back(uid_);
  for (const ScriptData& item : list_) item.CollectObjects(out);
  for (const ScriptField& field : record_) field.value.CollectObjects(out);
}

bool ScriptData::ReplaceObject(UID from, UID to) {
  bool changed = false;
  if (kind_ == Kind::kObject && uid_ == from) {
    uid_ = to;
    changed = true;
  }
  // The recursive call stands before the ||. The other way round, the first change would
  // short-circuit the rest and leave later items still pointing at from.
  for (ScriptData& item : list_) changed = item.ReplaceObject(from, to) || changed;
  for (ScriptField& field : record_) changed = field.value.ReplaceObject(from, to) || changed;
  if (to == kInvalidUID) {
    // Unresolved references also have UID 0, but their Self text keeps them from being dropped.
    const auto dangling = [](const ScriptData& d) { return d.kind_ == Kind::kObject && d.uid_ == kInvalidUID && d.text_.IsEmpty(); };
    // Replacing 5 by 0 in the list [5, 7, 5] first gives [0, 7, 0], and the erase leaves [7]. It
    // runs after the recursion, so inner lists have already been trimmed.
    std::erase_if(list_, dangling);
    std::erase_if(record_, [&](const ScriptField& f) { return dangling(f.value); });
  }
  return changed;
}

void ScriptData::ReadWrite(IQzStream* stream) { XferData(stream, *this, 0); }

namespace {

void XferData(IQzStream* stream, ScriptData& value, int depth) {
  const bool reading = stream->IsReading();
  uint32_t kind = static_cast<uint32_t>(value.GetKind());
  stream->XferUInt32(kind);
  // The kind is checked before it is used as an enum: kRecord is 7, so 8 or more yields an empty
  // value. The top value has depth 0, so a read takes values down to depth 31 and gives an empty
  // one at 32.
  if (reading && (kind > static_cast<uint32_t>(ScriptData::Kind::kRecord) || depth >= kMaxDepth ||
                  stream->GetStreamState() != kStreamStateGood)) {
    value = ScriptData();
    return;
  }
  using Kind = ScriptData::Kind;
  switch (static_cast<Kind>(kind)) {
    case Kind::kEmpty:
      if (reading) value = ScriptData();
      return;
    case Kind::kString:
    case Kind::kObject: {
      // When writing, these hold what goes out; when reading, they are only starting values that
      // the transfers overwrite.
      WideString text = value.GetKind() == Kind::kString ? value.GetString() : value.GetObjectSelf();
      UID uid = value.GetObject();
      XferText(stream, text);
      // Text comes before the reference, and only objects have the second part. A string must not
      // write one, or every later value in the stream would shift.
      if (static_cast<Kind>(kind) == Kind::kObject) stream->XferReference(uid);
      if (!reading) return;
      if (static_cast<Kind>(kind) == Kind::kString) {
        value = ScriptData::String(std::move(text));
      } else {
        // A UID wins over the text; the Self text is kept only when the reference read back is 0.
        value = uid != kInvalidUID ? ScriptData::Object(uid) : ScriptData::UnresolvedObject(std::move(text));
      }
      return;
    }
    case Kind::kInt:
    case Kind::kBool: {
      int64_t number = value.GetInt();
      XferInt64(stream, number);
      // Any nonzero number reads back as true and is stored as 1, so IsEqual can compare booleans
      // by int_.
      if (reading) value = static_cast<Kind>(kind) == Kind::kInt ? ScriptData::Int(number) : ScriptData::Bool(number != 0);
      return;
    }
    case Kind::kReal: {
      double real = value.GetReal();
      int64_t bits = 0;
      // The bits are copied, not converted, so the double comes back exactly, fractions and NaN
      // included.
      std::memcpy(&bits, &real, sizeof bits);
      XferInt64(stream, bits);
      std::memcpy(&real, &bits, sizeof bits);
      if (reading) value = ScriptData::Real(real);
      return;
    }
    case Kind::kList: {
      uint32_t count = static_cast<uint32_t>(value.GetList().size());
      stream->XferUInt32(count);
      if (!reading) {
        // The const_cast is for the shared signature: XferData assigns to its value only when
        // reading.
        for (const ScriptData& item : value.GetList()) XferData(stream, const_cast<ScriptData&>(item), depth + 1);
        return;
      }
      std::vector<ScriptData> items;
      // The count read is not used to reserve memory. Items are added one at a time and the loop
      // ends once the stream is no longer good, so a huge count over a short stream costs little.
      for (uint32_t i = 0; i < std::min(count, kMaxItems) && stream->GetStreamState() == kStreamStateGood; ++i) {
        items.push_back(ReadData(stream, depth + 1));
      }
      value = ScriptData::List(std::move(items));
      return;
    }
    case Kind::kRecord: {
      uint32_t count = static_cast<uint32_t>(value.GetRecord().size());
      stream->XferUInt32(count);
      if (!reading) {
        for (const ScriptField& field : value.GetRecord()) {
          // Copied to a local since the transfer takes a reference it may write to. The id
          // precedes its value, as the reading loop expects.
          uint32_t id = field.id;
          stream->XferUInt32(id);
          XferData(stream, const_cast<ScriptData&>(field.value), depth + 1);
        }
        return;
      }
      ScriptRecord fields;
      for (uint32_t i = 0; i < std::min(count, kMaxItems) && stream->GetStreamState() == kStreamStateGood; ++i) {
        uint32_t id = 0;
        stream->XferUInt32(id);
        fields.push_back({id, ReadData(stream, depth + 1)});
      }
      value = ScriptData::Record(std::move(fields));
      return;
    }
  }
}

}  // namespace

namespace host {

// Gives the first match as a pointer into the list; adding or removing attributes can leave it
// dangling.
const ScriptData* FindAttribute(const DOMAttributeList& attributes, ScriptID id) {
  for (const DOMAttribute& attribute : attributes) {
    if (attribute.id == id) return &attribute.value;
  }
  return nullptr;
}

void SetAttribute(DOMAttributeList& attributes, ScriptID id, ScriptData value) {
  for (DOMAttribute& attribute : attributes) {
    if (attribute.id == id) {
      // Overwriting in place keeps the attribute's position; only an id not yet in the list goes
      // to the end.
      attribute.value = std::move(value);
      return;
    }
  }
  attributes.push_back({id, std::move(value)});
}

std::string ScriptIDText(ScriptID id) {
  std::string text;
  // Takes the highest byte first, so 0x6E616D65 gives "name". The text always has four characters,
  // zero bytes included.
  for (int shift = 24; shift >= 0; shift -= 8) text.push_back(static_cast<char>((id >> shift) & 0xFF));
  return text;
}

}  // namespace host
