#include "platform/host/FVXValues.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/DOMElement.h"
#include "platform/host/HostIDs.h"

namespace host {
namespace {

constexpr std::u16string_view kSpecial = u"\\,[]{}";
constexpr int kMaxDepth = 32;

std::u16string Escape(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text) {
    if (kSpecial.find(c) != std::u16string_view::npos) out.push_back(u'\\');
    out.push_back(c);
  }
  return out;
}

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string RealText(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return Ascii(buffer);
}

std::u16string Encode(const ScriptData& value, IDataBase* db) {
  using Kind = ScriptData::Kind;
  switch (value.GetKind()) {
    case Kind::kEmpty: return u"";
    case Kind::kString: return u"s:" + value.GetString().Units();
    case Kind::kInt: return u"i:" + Ascii(std::to_string(value.GetInt()));
    case Kind::kReal: return u"d:" + RealText(value.GetReal());
    case Kind::kBool: return value.GetBool() ? u"b:true" : u"b:false";
    case Kind::kObject: {
      if (value.GetObject() == kInvalidUID) return u"o:" + value.GetObjectSelf().Units();
      QPtr<IQzUnknown> target(db ? db->Instantiate(value.GetObject(), IID_IDOMELEMENT) : nullptr);
      return u"o:" + GetSelf(target.get()).Units();
    }
    case Kind::kList: {
      std::u16string out = u"l:[";
      for (size_t i = 0; i < value.GetList().size(); ++i) {
        if (i > 0) out += u",";
        out += Escape(Encode(value.GetList()[i], db));
      }
      return out + u"]";
    }
    case Kind::kRecord: {
      std::u16string out = u"r:{";
      for (size_t i = 0; i < value.GetRecord().size(); ++i) {
        if (i > 0) out += u",";
        out += Ascii(ScriptIDText(value.GetRecord()[i].id)) + u"=" +
               Escape(Encode(value.GetRecord()[i].value, db));
      }
      return out + u"}";
    }
  }
  return u"";
}

// Splits the inside of "[...]" or "{...}" at unescaped commas, undoing one
// level of escapes. Nothing when an escape is cut off.
std::optional<std::vector<std::u16string>> SplitItems(std::u16string_view inside) {
  std::vector<std::u16string> items;
  if (inside.empty()) return items;
  std::u16string current;
  for (size_t i = 0; i < inside.size(); ++i) {
    const char16_t c = inside[i];
    if (c == u'\\') {
      if (++i == inside.size()) return std::nullopt;
      current.push_back(inside[i]);
    } else if (c == u',') {
      items.push_back(std::move(current));
      current.clear();
    } else if (kSpecial.find(c) != std::u16string_view::npos) {
      return std::nullopt;
    } else {
      current.push_back(c);
    }
  }
  items.push_back(std::move(current));
  return items;
}

std::optional<int64_t> ParseInt(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return value;
}

std::optional<ScriptData> Decode(std::u16string_view text, int depth) {
  if (depth > kMaxDepth || text.size() < 2 || text[1] != u':') return std::nullopt;
  const std::u16string_view body = text.substr(2);
  const std::string narrow = WideString(std::u16string(body)).ToUTF8();
  switch (text[0]) {
    case u's': return ScriptData::String(WideString(std::u16string(body)));
    case u'o': return ScriptData::UnresolvedObject(WideString(std::u16string(body)));
    case u'b':
      if (body == u"true") return ScriptData::Bool(true);
      if (body == u"false") return ScriptData::Bool(false);
      return std::nullopt;
    case u'i': {
      const auto value = ParseInt(narrow);
      if (!value) return std::nullopt;
      return ScriptData::Int(*value);
    }
    case u'd': {
      if (narrow.empty()) return std::nullopt;
      char* end = nullptr;
      const double value = std::strtod(narrow.c_str(), &end);
      if (*end != '\0') return std::nullopt;
      return ScriptData::Real(value);
    }
    case u'l':
    case u'r': {
      const bool list = text[0] == u'l';
      if (body.size() < 2 || body.front() != (list ? u'[' : u'{') || body.back() != (list ? u']' : u'}')) {
        return std::nullopt;
      }
      const auto items = SplitItems(body.substr(1, body.size() - 2));
      if (!items) return std::nullopt;
      std::vector<ScriptData> values;
      ScriptRecord fields;
      for (const std::u16string& item : *items) {
        std::u16string_view encoded = item;
        ScriptID id = 0;
        if (!list) {
          if (item.size() < 5 || item[4] != u'=') return std::nullopt;
          for (int i = 0; i < 4; ++i) {
            if (item[i] > 0xFF) return std::nullopt;
            id = id << 8 | static_cast<uint8_t>(item[i]);
          }
          encoded = encoded.substr(5);
        }
        auto value = Decode(encoded, depth + 1);
        if (!value) return std::nullopt;
        if (list) {
          values.push_back(std::move(*value));
        } else {
          fields.push_back({id, std::move(*value)});
        }
      }
      return list ? ScriptData::List(std::move(values)) : ScriptData::Record(std::move(fields));
    }
    default: return std::nullopt;
  }
}

}  // namespace

WideString EncodeFVXValue(const ScriptData& value, IDataBase* db) { return WideString(Encode(value, db)); }

std::optional<ScriptData> DecodeFVXValue(const WideString& text) { return Decode(text.Units(), 0); }

}  // namespace host
