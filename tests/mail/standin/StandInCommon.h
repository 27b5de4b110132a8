// Pieces shared by the stand-in mail libraries: counted buffers, property
// arrays built in one buffer, a call log and text helpers.
//
// Each stand-in library compiles its own copy, so each keeps its own counts.
// Every buffer the library hands out is counted until it comes back; tests
// read the count to prove the caller freed everything.
#ifndef TESTS_MAIL_STANDIN_STANDINCOMMON_H_
#define TESTS_MAIL_STANDIN_STANDINCOMMON_H_

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/Mapi.h"

namespace standin {

class Buffers {
 public:
  void* Allocate(size_t size) {
    void* buffer = std::calloc(1, size == 0 ? 1 : size);
    std::lock_guard lock(mutex_);
    live_.insert(buffer);
    return buffer;
  }
  // False for a pointer this library did not hand out (or gave back before).
  bool Free(void* buffer) {
    if (buffer == nullptr) return true;
    {
      std::lock_guard lock(mutex_);
      if (live_.erase(buffer) == 0) {
        ++badFrees_;
        return false;
      }
    }
    std::free(buffer);
    return true;
  }
  long Outstanding() {
    std::lock_guard lock(mutex_);
    return static_cast<long>(live_.size()) + badFrees_;
  }
  void ResetBadFrees() {
    std::lock_guard lock(mutex_);
    badFrees_ = 0;
  }

 private:
  std::mutex mutex_;
  std::set<void*> live_;
  long badFrees_ = 0;
};

// A property as the stand-ins keep it, before it is laid out for a caller.
struct Prop {
  ULONG tag = 0;
  LONG number = 0;
  std::u16string text;
  std::string bytes;

  static Prop Long(ULONG tag, LONG value) { return Prop{tag, value, {}, {}}; }
  static Prop Text(ULONG tag, std::u16string value) { return Prop{tag, 0, std::move(value), {}}; }
  static Prop Binary(ULONG tag, std::string value) { return Prop{tag, 0, {}, std::move(value)}; }
};

// Lays `props` out as one buffer: the SPropValue array followed by the texts
// and bytes the values point to, as a mail library does.
inline SPropValue* BuildProps(Buffers& buffers, const std::vector<Prop>& props) {
  size_t size = props.size() * sizeof(SPropValue);
  for (const Prop& p : props) size += (p.text.size() + 1) * sizeof(char16_t) + p.bytes.size() + 8;
  auto* base = static_cast<unsigned char*>(buffers.Allocate(size));
  auto* values = reinterpret_cast<SPropValue*>(base);
  unsigned char* tail = base + props.size() * sizeof(SPropValue);
  for (size_t i = 0; i < props.size(); ++i) {
    const Prop& p = props[i];
    values[i].ulPropTag = p.tag;
    switch (PROP_TYPE(p.tag)) {
      case PT_UNICODE: {
        tail += reinterpret_cast<uintptr_t>(tail) % 2;
        std::memcpy(tail, p.text.c_str(), (p.text.size() + 1) * sizeof(char16_t));
        values[i].Value.lpszW = reinterpret_cast<LPWSTR>(tail);
        tail += (p.text.size() + 1) * sizeof(char16_t);
        break;
      }
      case PT_BINARY:
        std::memcpy(tail, p.bytes.data(), p.bytes.size());
        values[i].Value.bin.cb = static_cast<ULONG>(p.bytes.size());
        values[i].Value.bin.lpb = tail;
        tail += p.bytes.size();
        break;
      case PT_BOOLEAN:
        values[i].Value.b = static_cast<uint16_t>(p.number);
        break;
      default:
        values[i].Value.l = p.number;
        break;
    }
  }
  return values;
}

// A row set of separately allocated rows, freed row by row and then whole.
inline SRowSet* BuildRows(Buffers& buffers, const std::vector<std::vector<Prop>>& rows) {
  auto* set = static_cast<SRowSet*>(buffers.Allocate(CbNewSRowSet(static_cast<ULONG>(rows.size()))));
  set->cRows = static_cast<ULONG>(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    set->aRow[i].cValues = static_cast<ULONG>(rows[i].size());
    set->aRow[i].lpProps = BuildProps(buffers, rows[i]);
  }
  return set;
}

inline std::string Utf8(const char16_t* wide) {
  std::string narrow;
  if (wide == nullptr || !win::WideToNarrow(wide, &narrow)) return "(bad text)";
  return narrow;
}

inline std::string Hex(const void* data, size_t size) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    hex.push_back(kDigits[bytes[i] >> 4]);
    hex.push_back(kDigits[bytes[i] & 15]);
  }
  return hex;
}

inline std::string Unhex(const char* hex) {
  std::string bytes;
  for (size_t i = 0; hex != nullptr && hex[i] != 0 && hex[i + 1] != 0; i += 2) {
    bytes.push_back(static_cast<char>(std::strtoul(std::string(hex + i, 2).c_str(), nullptr, 16)));
  }
  return bytes;
}

inline std::string TagText(ULONG tag) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", tag);
  return text;
}

// One property as the call logs show it: "TAG=value".
inline std::string PropText(const SPropValue& p) {
  std::string text = TagText(p.ulPropTag) + "=";
  switch (PROP_TYPE(p.ulPropTag)) {
    case PT_UNICODE:
      return text + Utf8(p.Value.lpszW);
    case PT_BINARY:
      return text + Hex(p.Value.bin.lpb, p.Value.bin.cb);
    case PT_BOOLEAN:
      return text + std::to_string(p.Value.b);
    default:
      return text + std::to_string(p.Value.l);
  }
}

// The calls a library received, one line each, for tests to compare.
class CallLog {
 public:
  void Add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
    text_.clear();
  }
  const char* Text() {
    std::lock_guard lock(mutex_);
    text_.clear();
    for (const std::string& line : lines_) text_ += line + "\n";
    return text_.c_str();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
  std::string text_;
};

// Reference counting for the stand-in objects, with a count of live objects.
template <class Interface>
class Counted : public Interface {
 public:
  explicit Counted(long* live) : live_(live) { ++*live_; }
  virtual ~Counted() { --*live_; }

  HRESULT QueryInterface(REFIID, void** object) override {
    if (object != nullptr) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  long* live_;
  ULONG refs_ = 1;
};

inline std::string TagsText(const SPropTagArray* tags) {
  std::string text;
  for (ULONG i = 0; tags != nullptr && i < tags->cValues; ++i) text += " " + TagText(tags->aulPropTag[i]);
  return text;
}

// A table over fixed rows, handed out in batches of separately freed rows.
class RowTable final : public Counted<IMAPITable> {
 public:
  RowTable(Buffers& buffers, CallLog& calls, long* live, bool failQueries, std::vector<std::vector<Prop>> rows)
      : Counted<IMAPITable>(live), buffers_(buffers), calls_(calls), failQueries_(failQueries),
        rows_(std::move(rows)) {}
  HRESULT SetColumns(LPSPropTagArray columns, ULONG flags) override {
    calls_.Add("Table.SetColumns" + TagsText(columns) + " " + std::to_string(flags));
    return S_OK;
  }
  HRESULT QueryRows(LONG count, ULONG flags, LPSRowSet* rows) override {
    calls_.Add("Table.QueryRows " + std::to_string(count) + " " + std::to_string(flags));
    *rows = nullptr;
    if (failQueries_) return E_FAIL;
    std::vector<std::vector<Prop>> batch;
    while (next_ < rows_.size() && static_cast<LONG>(batch.size()) < count) batch.push_back(rows_[next_++]);
    *rows = BuildRows(buffers_, batch);
    return S_OK;
  }

 private:
  Buffers& buffers_;
  CallLog& calls_;
  bool failQueries_;
  std::vector<std::vector<Prop>> rows_;
  size_t next_ = 0;
};

}  // namespace standin

#endif  // TESTS_MAIL_STANDIN_STANDINCOMMON_H_
