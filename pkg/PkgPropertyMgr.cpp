/*
 * Keeps property values by path and key in one live store, and carries the XML-kept ones to and
 * from the properties document. Zip-level keys missing from the store are looked up in the
 * package's records. XML keys are read on demand: Load runs the parser, whose events reach
 * MyEventHandler, which stores each value through SetXmlProperty with loading set. BeginUpdate
 * copies the store, and AbortUpdate restores that copy or CommitUpdate drops it; callers may
 * change XML values only in between. Save writes the document anew from the store, or removes it
 * when no values are left.
 */
#include "pkg/PkgPropertyMgr.h"

#include <algorithm>
#include <string_view>
#include <vector>
#include <utility>

#include "pkg/BasePackage.h"
#include "pkg/BasePkgStream.h"
#include "pkg/IPkgStream.h"
#include "pkg/IPkgFileSystem.h"
#include "pkg/PackageException.h"

namespace pkg {

const char kPkgPropertiesNamespace[] = "http://ns.example.invalid/ucf/1.0/";
const char kPkgPropertiesPath[] = "META-INF/pkgproperties.xml";

namespace {

constexpr char kRootPath[] = "/";

bool IsZipKey(uint32_t key) {
  return key == PkgPropDosDate || key == PkgPropDosTime || key == PkgPropTypeCreator ||
         key == PkgPropZipComment;
}

bool IsXmlKey(uint32_t key) {
  return key == PkgPropDateTime || key == PkgPropMacType || key == PkgPropMacCreator;
}

// The default case answers for mac_creator, so the key must have passed IsXmlKey first.
const char* XmlKeyName(uint32_t key) {
  switch (key) {
    case PkgPropDateTime: return "datetime";
    case PkgPropMacType: return "mac_type";
    default: return "mac_creator";
  }
}

uint32_t XmlKeyFromName(const std::string& name) {
  if (name == "datetime") return PkgPropDateTime;
  if (name == "mac_type") return PkgPropMacType;
  if (name == "mac_creator") return PkgPropMacCreator;
  // Zero marks an unknown name. It is also the number of PkgPropDosDate, but that is no XML key,
  // so the two cannot be confused here.
  return 0;
}

void CheckZipKey(const std::string& path, uint32_t key) {
  if (!IsZipKey(key)) ThrowPackageError(kErrBadArgument);
  // Date, time and type/creator belong to entries, so the package path "/" may carry only the
  // comment.
  if (key != PkgPropZipComment && path == kRootPath) ThrowPackageError(kErrBadArgument);
}

void CheckXmlKey(const std::string& path, uint32_t key) {
  if (!IsXmlKey(key) || path == kRootPath) ThrowPackageError(kErrBadArgument);
}

// Texts end at their first NUL.
std::string_view UpToNul(const std::string& text) {
  std::string_view view(text);
  // With no NUL, find gives npos and the whole text is returned. The view points into the argument
  // and must not outlive it.
  return view.substr(0, view.find('\0'));
}

// A text the document can carry and give back unchanged: well-formed UTF-8
// of XML characters. TAB, LF and CR are written as character references.
bool IsStorableText(std::string_view text) {
  // Decodes one character per round. ASCII is handled first; otherwise the lead byte tells how
  // many continuation bytes follow and supplies the top bits of the code point.
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
      ++i;
      continue;
    }
    size_t extra;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
    else return false;
    // The sequence would run past the end: a lone 0xC3 at the end of the text needs one more byte
    // and is refused.
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Smallest code point allowed for each number of continuation bytes, so overlong forms are
    // refused: 0xC0 0x80 decodes to 0, below 0x80.
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF) return false;
    // Surrogates and these two noncharacters are not XML characters, even when their bytes are
    // well formed.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) return false;
    i += extra + 1;
  }
  return true;
}

// Serves both attribute values and element text, hence the quote. A parser would turn a raw tab or
// line feed in an attribute into a space and a raw CR into a line feed; character references
// survive. Other bytes pass unchanged, since the document is UTF-8.
void AppendEscaped(std::string* out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '"': *out += "&quot;"; break;
      case '\t': *out += "&#9;"; break;
      case '\n': *out += "&#10;"; break;
      case '\r': *out += "&#13;"; break;
      default: *out += c;
    }
  }
}

// Null means the attribute is missing; an attribute with a null value reads as empty text. Names
// and values alternate, so the walk goes by two.
const char* Attribute(const char** attrs, const char* name) {
  for (; attrs != nullptr && attrs[0] != nullptr; attrs += 2) {
    if (std::string_view(attrs[0]) == name) return attrs[1] != nullptr ? attrs[1] : "";
  }
  return nullptr;
}

}  // namespace

// Reads the properties document, checking its structure by depth. Once the
// structure is broken every event answers -1 and nothing more is stored.
// Nothing thrown may leave these callbacks: they run inside the parser.
class PkgPropertyMgr::MyEventHandler : public IXMLParser_EventHandler {
 public:
  explicit MyEventHandler(PkgPropertyMgr* mgr) : mgr_(mgr) {}

  bool valid() const { return valid_; }

  int StartElement(const char* name, const char** attrs) override {
    if (!valid_) return -1;
    // Elements with unknown names count too, so anything nested in them sits deeper than expected.
    // In a well-formed document pkgProperties is at 1, entries at 2, entry at 3 and its prop at 4.
    ++depth_;
    std::string_view n(name);
    if (n == "pkgProperties") {
      Need(depth_ == 1 && !root_seen_);
      root_seen_ = in_root_ = true;
    } else if (n == "package") {
      Need(depth_ == 2 && in_root_ && !package_seen_);
      package_seen_ = in_package_ = true;
      path_ = kRootPath;
    } else if (n == "entries") {
      Need(depth_ == 2 && in_root_ && !entries_seen_);
      entries_seen_ = in_entries_ = true;
    } else if (n == "entry") {
      Need(depth_ == 3 && in_entries_);
      in_entry_ = true;
      const char* path = Attribute(attrs, "path");
      path_ = path != nullptr ? path : "";
      // An entry without a path, or with an empty one, breaks the whole document rather than being
      // skipped.
      Need(!path_.empty());
    } else if (n == "prop") {
      Need((depth_ == 3 && in_package_) || (depth_ == 4 && in_entry_));
      in_prop_ = true;
      const char* key = Attribute(attrs, "key");
      key_ = key != nullptr ? key : "";
      // Drops the text of the previous prop; CharacterData only appends.
      text_.clear();
      has_text_ = false;
      Need(!key_.empty());
    }
    return valid_ ? 0 : -1;
  }

  int EndElement(const char* name) override {
    if (!valid_) return -1;
    std::string_view n(name);
    if (n == "pkgProperties") {
      Need(depth_ == 1 && in_root_);
      in_root_ = false;
    } else if (n == "package") {
      Need(depth_ == 2 && in_package_);
      in_package_ = false;
      path_.clear();
    } else if (n == "entries") {
      Need(depth_ == 2 && in_entries_);
      in_entries_ = false;
    } else if (n == "entry") {
      Need(depth_ == 3 && in_entry_);
      in_entry_ = false;
      path_.clear();
    } else if (n == "prop") {
      Need(((depth_ == 3 && in_package_) || (depth_ == 4 && in_entry_)) && in_prop_);
      // Need may just have cleared valid_, in which case key_ and path_ do not belong to a proper
      // prop.
      if (valid_) StoreProp();
      in_prop_ = false;
      key_.clear();
    }
    // An end without a start must not wrap the unsigned depth.
    if (depth_ == 0) {
      valid_ = false;
    } else {
      --depth_;
    }
    return valid_ ? 0 : -1;
  }

  int CharacterData(const char* text, int length) override {
    // Text outside a prop, such as the line breaks MakeDocument puts between elements, is ignored.
    if (!valid_ || !in_prop_ || length <= 0) return valid_ ? 0 : -1;
    // A parser may deliver one text in several pieces, so the limit is checked against the sum and
    // not against each piece.
    if (text_.size() + static_cast<size_t>(length) > kMaxPropertyText) {
      valid_ = false;
      return -1;
    }
    try {
      text_.append(text, static_cast<size_t>(length));
      has_text_ = true;
    } catch (...) {
      valid_ = false;
    }
    return valid_ ? 0 : -1;
  }

  int ProcessingInstruction(const char*, const char*, int) override { return 0; }
  int Comment(const char*, int) override { return 0; }

 private:
  void Need(bool condition) {
    if (!condition) valid_ = false;
  }

  void StoreProp() {
    uint32_t key = XmlKeyFromName(key_);
    // A prop with an unknown key, or without any text, is skipped and the document stays valid.
    // GetXmlProperty gives empty text for an absent value anyway.
    if (key == 0 || !has_text_) return;
    try {
      mgr_->SetXmlProperty(path_, key, text_, /*loading=*/true);
    } catch (const PackageException&) {
      // A value the store refuses (the package path "/") is left out.
    } catch (...) {
      // Anything else, such as running out of memory, spoils the document, so that Load puts the
      // store back.
      valid_ = false;
    }
  }

  PkgPropertyMgr* mgr_;
  uint32_t depth_ = 0;
  // The seen flags are never reset, which allows one root, one package and one entries element;
  // the in flags follow the element currently open.
  bool root_seen_ = false, package_seen_ = false, entries_seen_ = false;
  bool in_root_ = false, in_package_ = false, in_entries_ = false, in_entry_ = false,
       in_prop_ = false;
  // Goes from true to false only; Load reads it once the parse is over.
  bool valid_ = true;
  std::string path_;
  std::string key_;
  std::string text_;
  bool has_text_ = false;
};

PkgPropertyMgr::PkgPropertyMgr(BasePackage* package) : package_(package) {}

PkgPropertyMgr::~PkgPropertyMgr() = default;

IXMLParser* PkgPropertyMgr::Parser() const { return package_->GetXMLParser(); }

// Finds the key's value or inserts an empty one, keeping the items sorted by key. The next
// insertion may move the items, so the returned reference is for immediate use.
PkgPropertyMgr::Value& PkgPropertyMgr::KeyValues::operator[](uint32_t key) {
  if (items_.empty()) items_.reserve(3);  // an entry's date, time and more
  auto it = std::lower_bound(items_.begin(), items_.end(), key,
                             [](const Item& item, uint32_t k) { return item.first < k; });
  if (it == items_.end() || it->first != key) it = items_.insert(it, Item{key, Value{}});
  return it->second;
}

const PkgPropertyMgr::Value* PkgPropertyMgr::KeyValues::Find(uint32_t key) const {
  for (const auto& item : items_) {
    if (item.first == key) return &item.second;
  }
  return nullptr;
}

const PkgPropertyMgr::Value* PkgPropertyMgr::Find(const Store& store, const std::string& path,
                                                  uint32_t key) {
  auto by_path = store.find(path);
  return by_path == store.end() ? nullptr : by_path->second.Find(key);
}

std::string PkgPropertyMgr::GetZipProperty(const std::string& path, uint32_t key,
                                           bool* dirty) {
  CheckZipKey(path, key);
  // A value in the store wins over the one in the package's records, so a caller's change is seen
  // before the records are written.
  if (const Value* value = Find(live_, path, key)) {
    if (dirty != nullptr) *dirty = value->dirty;
    return value->text;
  }
  std::string text;
  // Found in neither place: the answer is empty text and *dirty keeps whatever the caller put
  // there.
  if (!package_->FindRecordProperty(path, key, &text)) return std::string();
  if (dirty != nullptr) *dirty = false;  // as loaded
  return text;
}

void PkgPropertyMgr::SetZipProperty(const std::string& path, uint32_t key,
                                    const std::string& text, bool loading) {
  CheckZipKey(path, key);
  // A value from the archive is stored as not dirty, a caller's change as dirty;
  // HasDirtyZipProperties relies on the difference.
  live_[path][key] = Value{!loading, text};
}

std::string PkgPropertyMgr::GetXmlProperty(const std::string& path, uint32_t key, bool* dirty) {
  // Checked before the key, so without a parser even a bad key gives kErrUnsupportedOperation.
  if (Parser() == nullptr) ThrowPackageError(kErrUnsupportedOperation);
  CheckXmlKey(path, key);
  if (!loaded_) Load();
  const Value* value = Find(live_, path, key);
  if (value == nullptr) return std::string();
  if (dirty != nullptr) *dirty = value->dirty;
  return value->text;
}

void PkgPropertyMgr::SetXmlProperty(const std::string& path, uint32_t key,
                                    const std::string& text, bool loading) {
  if (Parser() == nullptr) ThrowPackageError(kErrUnsupportedOperation);
  // The snapshot stands for an update in progress: without it AbortUpdate could not take the
  // change back.
  if (!loading && !snapshot_taken_) ThrowPackageError(kErrNotInUpdate);
  CheckXmlKey(path, key);
  // Only callers' texts are tested, and only up to the first NUL, because MakeDocument writes no
  // more than that.
  if (!loading && (!IsStorableText(UpToNul(path)) || !IsStorableText(UpToNul(text)))) {
    ThrowPackageError(kErrBadArgument);
  }
  // The document must be read before the new value is stored, or a later Load would overwrite it
  // with the old one. Calls from Load itself have loading set and so do not recurse.
  if (!loaded_ && !loading) Load();
  // The path's properties were dropped before the document was read; its old values must not come
  // back.
  if (loading && forgotten_.count(path) != 0) return;
  live_[path][key] = Value{true, text};
}

void PkgPropertyMgr::ForgetXmlProperties(const std::string& path) {
  // The document may still hold values for this path. Remembering the path lets SetXmlProperty
  // turn them away when Load reaches them.
  if (!loaded_) forgotten_.insert(path);
  auto by_path = live_.find(path);
  if (by_path == live_.end()) return;
  // Only XML-kept values go; the path's zip-level values are carried over.
  KeyValues kept;
  for (const auto& [key, value] : by_path->second) {
    if (!IsXmlKey(key)) kept[key] = value;
  }
  by_path->second = std::move(kept);
}

// Leaves out "/" as MakeDocument does, so a count of zero means the document would have no
// entries.
uint32_t PkgPropertyMgr::CountXmlProperties() const {
  uint32_t count = 0;
  for (const auto& [path, values] : live_) {
    if (path == kRootPath) continue;
    for (const auto& entry : values) {
      if (IsXmlKey(entry.first)) ++count;
    }
  }
  return count;
}

// The load flag and the forgotten paths are saved with the values, because the three must agree
// again after an abort.
void PkgPropertyMgr::BeginUpdate() {
  snapshot_ = live_;
  snapshot_taken_ = true;
  loaded_at_snapshot_ = loaded_;
  forgotten_at_snapshot_ = forgotten_;
}

void PkgPropertyMgr::CommitUpdate() {
  snapshot_.clear();
  snapshot_taken_ = false;
  forgotten_at_snapshot_.clear();
}

void PkgPropertyMgr::AbortUpdate() {
  // An update that failed before its snapshot was taken has nothing to undo.
  if (!snapshot_taken_) return;
  // Moving avoids a second copy of the store; the clear that follows gives the moved-from snapshot
  // a known, empty state.
  live_ = std::move(snapshot_);
  snapshot_.clear();
  snapshot_taken_ = false;
  // Values loaded during the update went with the live store: read again.
  loaded_ = loaded_at_snapshot_;
  // Paths forgotten during the update are dropped from the set, so their values can be loaded
  // again.
  forgotten_ = std::move(forgotten_at_snapshot_);
  forgotten_at_snapshot_.clear();
}

bool PkgPropertyMgr::HasDirtyZipProperties() const {
  for (const auto& [path, values] : live_) {
    for (const auto& [key, value] : values) {
      // Changed XML values do not count here; they go into the properties document, not into the
      // ZIP records.
      if (value.dirty && IsZipKey(key)) return true;
    }
  }
  return false;
}

void PkgPropertyMgr::ClearZipDirty() {
  for (auto& [path, values] : live_) {
    for (auto& [key, value] : values) {
      if (IsZipKey(key)) value.dirty = false;
    }
  }
}

void PkgPropertyMgr::Load() {
  IXMLParser* parser = Parser();
  // With no document to read, loaded_ stays false and the next request looks again.
  if (parser == nullptr || package_->GetEntryType(kPkgPropertiesPath) != kPkgEntryFile) return;
  auto file = package_->GetFile(kPkgPropertiesPath, true);
  // A document this large is no properties document; leave it unread.
  if (file->GetSize() > kMaxDocumentSize) return;
  auto stream = file->OpenStream(kPkgModeIn, false);
  // Parsing writes straight into live_, so this copy is what undoes a document that fails halfway.
  Store before = live_;
  MyEventHandler handler(this);
  // The parser holds a pointer to the local handler, so it is freed on both ways out before the
  // handler goes away.
  parser->Initialize(&handler);
  try {
    parser->ParseStream(*stream);
  } catch (...) {
    parser->Free();
    live_ = std::move(before);
    throw;
  }
  parser->Free();
  stream->Close();
  if (handler.valid()) {
    loaded_ = true;
    // Once the values are in the store, ForgetXmlProperties can remove them directly and the
    // remembered paths have done their work.
    forgotten_.clear();
  } else {
    // A document with a broken structure contributes nothing, not even the props read before the
    // break.
    live_ = std::move(before);
  }
}

std::string PkgPropertyMgr::MakeDocument() const {
  // Pointers into live_, which spares copying the values; they hold because nothing changes the
  // store while the document is built.
  std::vector<const Store::value_type*> paths;
  for (const auto& item : live_) {
    if (item.first == kRootPath) continue;
    for (const auto& entry : item.second) {
      if (IsXmlKey(entry.first)) {
        paths.push_back(&item);
        break;
      }
    }
  }
  // Sorting by path makes the text depend only on the values, not on the order in which the store
  // yields its paths.
  std::sort(paths.begin(), paths.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  std::string doc;
  doc += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  doc += "<pkgProperties xmlns=\"";
  doc += kPkgPropertiesNamespace;
  // The package element is always empty, since CheckXmlKey refuses "/" as a path for XML keys.
  doc += "\">\n<package/>\n<entries>\n";
  for (const auto* item : paths) {
    doc += "<entry path=\"";
    AppendEscaped(&doc, UpToNul(item->first));
    doc += "\">\n";
    // Items come sorted by key, so datetime (2000) precedes mac_type (2001) and mac_creator
    // (2002).
    for (const auto& [key, value] : item->second) {
      if (!IsXmlKey(key)) continue;
      doc += "<prop key=\"";
      doc += XmlKeyName(key);
      doc += "\">";
      AppendEscaped(&doc, UpToNul(value.text));
      doc += "</prop>\n";
    }
    doc += "</entry>\n";
  }
  doc += "</entries>\n</pkgProperties>\n";
  return doc;
}

void PkgPropertyMgr::Save() {
  if (Parser() == nullptr) return;
  // Values never read since the package opened must not be lost; a package
  // that cannot be read keeps only what was set.
  if (!loaded_ && (package_->GetOpenMode(true) & kPkgModeIn) != 0) Load();
  if (CountXmlProperties() == 0) {
    // The old document is removed only after it has been read. If it was not read, it may hold
    // values the store does not know, and it stays.
    if (loaded_ && package_->GetEntryType(kPkgPropertiesPath) == kPkgEntryFile) {
      package_->GetFile(kPkgPropertiesPath, true)->Remove();
    }
    return;
  }
  // Built in full before the entry is opened with truncation, so a failure while building leaves
  // the stored document as it was.
  std::string doc = MakeDocument();
  auto file = package_->GetFile(kPkgPropertiesPath, false);
  // The pointer returned by OpenStream is a temporary that lasts until the end of this statement,
  // so the stream lives through the write and the close.
  WriteAndClose(*file->OpenStream(kPkgModeOut | kPkgModeTruncate, false), doc);
}

}  // namespace pkg
