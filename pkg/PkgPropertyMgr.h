// Text properties of a package and of its entries, by path and key.
//
// Zip-level keys mirror fields of the ZIP records (DOS date and time, the
// "ZPIT" type and creator, the archive comment): the record layer fills them
// while the package loads and writes them back with the records. The date
// and time of an entry nobody set stay in its record; the package answers
// for them (BasePackage::FindRecordProperty). XML-kept
// keys live in the entry "META-INF/pkgproperties.xml", read on first use
// through the package's IXMLParser and rewritten when an update commits.
// Paths are "/" for the package and entry names for entries.
//
// The document is read before it is rewritten, so values never asked for
// survive a commit. A package open for writing only cannot read it: its
// commits write the values set since it was opened and nothing older.
//
// One manager per package, owned by it (BasePackage).
#ifndef PKG_PKGPROPERTYMGR_H_
#define PKG_PKGPROPERTYMGR_H_

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>
#include <string>

#include "pkg/IXMLParser.h"
#include "pkg/PkgPropertyId.h"

namespace pkg {

class BasePackage;

// The namespace written on the root of "META-INF/pkgproperties.xml".
extern const char kPkgPropertiesNamespace[];
// The entry that holds the XML-kept properties.
extern const char kPkgPropertiesPath[];

class PkgPropertyMgr : public IPkgZipProperties {
 public:
  // Longest text one property may hold when read from the package.
  static constexpr size_t kMaxPropertyText = 64 * 1024;
  // Largest properties document that is read at all.
  static constexpr uint64_t kMaxDocumentSize = 16 * 1024 * 1024;

  explicit PkgPropertyMgr(BasePackage* package);
  ~PkgPropertyMgr();
  PkgPropertyMgr(const PkgPropertyMgr&) = delete;
  PkgPropertyMgr& operator=(const PkgPropertyMgr&) = delete;

  // Keys 0, 1, 2 (entries only) and 1000 (any path); other keys are kErrBadArgument.
  // Empty text when absent.
  std::string GetZipProperty(const std::string& path, uint32_t key, bool* dirty) override;
  void SetZipProperty(const std::string& path, uint32_t key, const std::string& text,
                      bool loading) override;

  // Keys 2000-2002 on entries. Codes: 23 without an XML parser, 22 for a
  // wrong key, "/" or a text that is not valid UTF-8 or holds control bytes
  // other than TAB, LF and CR; 28 when set outside an update.
  std::string GetXmlProperty(const std::string& path, uint32_t key, bool* dirty = nullptr);
  void SetXmlProperty(const std::string& path, uint32_t key, const std::string& text,
                      bool loading);

  uint32_t CountXmlProperties() const;

  // The entry at `path` is gone: its XML-kept values go with it, also those
  // of a document not read yet, so that no new entry of that name inherits
  // them. An aborted update gives them back.
  void ForgetXmlProperties(const std::string& path);

  // Update cycle: the snapshot taken when an update begins, written (Save)
  // at commit and restored at abort.
  void BeginUpdate();
  void CommitUpdate();
  void AbortUpdate();
  bool IsSnapshotTaken() const { return snapshot_taken_; }

  // True when a zip-level value was set by a caller since the last commit.
  bool HasDirtyZipProperties() const;
  void ClearZipDirty();

  void Load();
  void Save();

  bool IsLoaded() const { return loaded_; }

  // The document Save writes for the current values.
  std::string MakeDocument() const;

 private:
  struct Value {
    bool dirty = false;
    std::string text;
  };
  // The values of one path in ascending key order; a path has few.
  class KeyValues {
   public:
    using Item = std::pair<uint32_t, Value>;
    Value& operator[](uint32_t key);
    const Value* Find(uint32_t key) const;
    std::vector<Item>::iterator begin() { return items_.begin(); }
    std::vector<Item>::iterator end() { return items_.end(); }
    std::vector<Item>::const_iterator begin() const { return items_.begin(); }
    std::vector<Item>::const_iterator end() const { return items_.end(); }

   private:
    std::vector<Item> items_;
  };
  // Looked up by hash; the document sorts its paths byte-wise.
  using Store = std::unordered_map<std::string, KeyValues>;
  class MyEventHandler;

  static const Value* Find(const Store& store, const std::string& path, uint32_t key);
  IXMLParser* Parser() const;

  BasePackage* package_;
  bool loaded_ = false;
  bool snapshot_taken_ = false;
  bool loaded_at_snapshot_ = false;
  Store live_;
  Store snapshot_;
  // Paths whose values in the unread document are not to be loaded.
  std::unordered_set<std::string> forgotten_;
  std::unordered_set<std::string> forgotten_at_snapshot_;
};

}  // namespace pkg

#endif  // PKG_PKGPROPERTYMGR_H_
