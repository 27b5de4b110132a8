/*
 * Implements a document's root object and the lists its workspace keeps, each a vector in the
 * order things were added. Adding and removing look the UID up first and return early when there
 * is nothing to do. The methods that change a field call PreDirty before touching it, so the
 * database hears of the change before it happens. Each ReadWrite serves both directions with one
 * field order, which is therefore the stored form.
 */
#include "platform/host/Workspace.h"

#include <algorithm>
#include <vector>

#include "platform/host/DocumentParts.h"
#include "platform/host/HostParts.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/Stream.h"

namespace host {
namespace {

constexpr uint32_t kMaxCount = 1u << 20;

void XferUIDs(IQzStream* stream, std::vector<UID>& uids) {
  uint32_t count = static_cast<uint32_t>(uids.size());
  stream->XferUInt32(count);
  // Reading makes the slots that the loop below fills; writing leaves the vector as it is. The cap
  // bounds the memory a damaged count can claim: 4294967295 makes 1048576 slots.
  if (stream->IsReading()) uids.assign(std::min(count, kMaxCount), kInvalidUID);
  for (UID& uid : uids) stream->XferObject(uid);
}

int32_t IndexIn(const std::vector<UID>& uids, UID uid) {
  const auto found = std::find(uids.begin(), uids.end(), uid);
  return found == uids.end() ? -1 : static_cast<int32_t>(found - uids.begin());
}

// Appends the listed objects that carry iid.
void AppendCarrying(IQzUnknown* boss, const std::vector<UID>& uids, UID skip, InterfaceID iid, UIDList& out) {
  IDataBase* db = ::GetDataBase(boss);
  if (!db) return;
  for (UID uid : uids) {
    if (uid == skip) continue;
    // Instantiate's reference is adopted here and released at the end of each turn, so only the
    // UID outlives the loop. A null result means the object is left out. The caller's list is
    // appended to, not cleared.
    QPtr<IQzUnknown> object(db->Instantiate(uid, iid));
    if (object) out.Append(uid);
  }
}

// Stores only the workspace's UID. The UIDRef is put together on each call with the database of
// this object's own boss, so the workspace has to live in that same database.
class DocumentImpl final : public CQzUnknown<IDocument> {
 public:
  explicit DocumentImpl(IQzUnknown* boss) : CQzUnknown<IDocument>(boss) {}
  UIDRef GetDocWorkspace() override { return UIDRef(::GetDataBase(fBoss), workspace_); }
  void ReadWrite(IQzStream* stream, ImplementationID) { stream->XferObject(workspace_); }
  void SetWorkspace(UID uid) {
    PreDirty();
    workspace_ = uid;
  }

 private:
  UID workspace_ = kInvalidUID;
};

class WorkspaceImpl final : public CQzUnknown<IWorkspace> {
 public:
  explicit WorkspaceImpl(IQzUnknown* boss) : CQzUnknown<IWorkspace>(boss) {}
};

// The root has no field of its own: it is whichever style stands first in styles_, so the root
// must be added before the others, and removing it makes the next style the root. The default is
// held apart from the list.
class StyleGroupImpl final : public CQzUnknown<IStyleGroupManager> {
 public:
  explicit StyleGroupImpl(IQzUnknown* boss) : CQzUnknown<IStyleGroupManager>(boss) {}

  UID GetRootStyleUID() override { return styles_.empty() ? kInvalidUID : styles_.front(); }
  UID GetDefaultStyleUID() override { return default_; }
  void GetStyleHierarchy(UIDList& out, InterfaceID iid) override {
    // Passing kInvalidUID as the UID to skip keeps the default style in the result; otherwise the
    // default is passed over even though it is still listed.
    AppendCarrying(fBoss, styles_, listsDefault_ ? kInvalidUID : default_, iid, out);
  }
  void AddStyle(UID style) override {
    if (IndexIn(styles_, style) >= 0) return;
    PreDirty();
    styles_.push_back(style);
  }
  void RemoveStyle(UID style) override {
    // The default may have been set without being listed, so a style is unknown only if it fails
    // both tests.
    if (IndexIn(styles_, style) < 0 && style != default_) return;
    PreDirty();
    std::erase(styles_, style);
    if (default_ == style) default_ = kInvalidUID;
  }
  void SetDefaultStyleUID(UID style) override {
    PreDirty();
    // This does not add the style to styles_; the hierarchy shows it only if AddStyle was called
    // too.
    default_ = style;
  }
  void SetHierarchyListsDefault(bool lists) override {
    PreDirty();
    listsDefault_ = lists ? kTrue : kFalse;
  }

  void ReadWrite(IQzStream* stream, ImplementationID) {
    // Stored as the list, the default, then the flag. Reordering these calls would misread data
    // already written.
    XferUIDs(stream, styles_);
    stream->XferObject(default_);
    stream->XferBool(listsDefault_);
  }

 private:
  std::vector<UID> styles_;
  UID default_ = kInvalidUID;
  bool16 listsDefault_ = kTrue;
};

class ObjectStyleGroupImpl final : public CQzUnknown<IObjectStyleGroup> {
 public:
  explicit ObjectStyleGroupImpl(IQzUnknown* boss) : CQzUnknown<IObjectStyleGroup>(boss) {}

  int32_t GetCount() override { return static_cast<int32_t>(styles_.size()); }
  UID GetNthUID(int32_t index) override {
    // The range test comes before the cast, as a negative index would turn into a huge size_t.
    return index >= 0 && index < GetCount() ? styles_[static_cast<size_t>(index)] : kInvalidUID;
  }
  int32_t IndexOf(UID style) override { return IndexIn(styles_, style); }
  void GetStyleHierarchy(UIDList& out, InterfaceID iid) override {
    AppendCarrying(fBoss, styles_, kInvalidUID, iid, out);
  }
  void AddStyle(UID style) override {
    // A second add of the same UID keeps its first position and does not mark the object as
    // changed.
    if (IndexIn(styles_, style) >= 0) return;
    PreDirty();
    styles_.push_back(style);
  }
  void RemoveStyle(UID style) override {
    if (IndexIn(styles_, style) < 0) return;
    PreDirty();
    std::erase(styles_, style);
  }
  void ReadWrite(IQzStream* stream, ImplementationID) { XferUIDs(stream, styles_); }

 private:
  std::vector<UID> styles_;
};

// Keeps a class ID and a readable flag beside each UID. Lookups go by UID alone, so one style has
// at most one entry through AddStyle, and adding it again with another class keeps the first
// class.
class StrokeStyleGroupImpl final : public CQzUnknown<IStrokeStyleGroup> {
 public:
  explicit StrokeStyleGroupImpl(IQzUnknown* boss) : CQzUnknown<IStrokeStyleGroup>(boss) {}

  int32_t GetCount() override { return static_cast<int32_t>(entries_.size()); }
  bool16 GetNthEntry(int32_t index, ClassID& cls, UID& uid) override {
    if (index < 0 || index >= GetCount()) return kFalse;
    const Entry& entry = entries_[static_cast<size_t>(index)];
    // An unreadable entry still counts in GetCount and is still found by Find, so a loop over the
    // indices must go on after a kFalse. cls and uid are then left untouched.
    if (!entry.readable) return kFalse;
    cls = entry.cls;
    uid = entry.uid;
    return kTrue;
  }
  bool16 Find(uint32_t key, UID style) override {
    // Only kStrokeStyleKey is known; with any other key even a listed style gives kFalse.
    return key == kStrokeStyleKey && Index(style) >= 0 ? kTrue : kFalse;
  }
  void AddStyle(UID style, ClassID cls) override {
    if (Index(style) >= 0) return;
    PreDirty();
    entries_.push_back({style, cls, kTrue});
  }
  void RemoveStyle(UID style) override {
    if (Index(style) < 0) return;
    PreDirty();
    std::erase_if(entries_, [&](const Entry& e) { return e.uid == style; });
  }
  void SetEntryReadable(UID style, bool readable) override {
    const int32_t index = Index(style);
    if (index < 0) return;
    PreDirty();
    entries_[static_cast<size_t>(index)].readable = readable ? kTrue : kFalse;
  }
  void ReadWrite(IQzStream* stream, ImplementationID) {
    uint32_t count = static_cast<uint32_t>(entries_.size());
    stream->XferUInt32(count);
    // Same cap as in XferUIDs; each fresh Entry is then filled in the order uid, class, flag.
    if (stream->IsReading()) entries_.assign(std::min(count, kMaxCount), Entry{});
    for (Entry& entry : entries_) {
      stream->XferObject(entry.uid);
      stream->XferUInt32(entry.cls);
      stream->XferBool(entry.readable);
    }
  }

 private:
  struct Entry {
    UID uid = kInvalidUID;
    ClassID cls = 0;
    bool16 readable = kTrue;
  };
  int32_t Index(UID style) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.uid == style; });
    return found == entries_.end() ? -1 : static_cast<int32_t>(found - entries_.begin());
  }
  std::vector<Entry> entries_;
};

class SwatchListImpl final : public CQzUnknown<ISwatchList> {
 public:
  explicit SwatchListImpl(IQzUnknown* boss) : CQzUnknown<ISwatchList>(boss) {}

  int32_t GetCount() override { return static_cast<int32_t>(swatches_.size()); }
  UID GetNthSwatchUID(int32_t index) override {
    return index >= 0 && index < GetCount() ? swatches_[static_cast<size_t>(index)] : kInvalidUID;
  }
  int32_t Location(UID swatch) override { return IndexIn(swatches_, swatch); }
  void AddSwatch(UID swatch) override {
    if (IndexIn(swatches_, swatch) >= 0) return;
    PreDirty();
    swatches_.push_back(swatch);
  }
  void RemoveSwatch(UID swatch) override {
    if (IndexIn(swatches_, swatch) < 0) return;
    PreDirty();
    std::erase(swatches_, swatch);
  }
  void ReadWrite(IQzStream* stream, ImplementationID) { XferUIDs(stream, swatches_); }

 private:
  std::vector<UID> swatches_;
};

}  // namespace

// Does nothing when db is null or the root object does not answer IDocument. The cast is needed
// because SetWorkspace belongs to the class and not to the interface, and it gives null for null
// or for another implementation. The QPtr releases the root on return.
void SetDocumentWorkspace(IDataBase* db, UID workspace) {
  QPtr<IDocument> document(db ? static_cast<IDocument*>(db->Instantiate(kDocumentRootUID, IID_IDOCUMENT)) : nullptr);
  if (auto* impl = dynamic_cast<DocumentImpl*>(document.get())) impl->SetWorkspace(workspace);
}

void RegisterWorkspaceParts() {
  RegisterHostImplementation<DocumentImpl>(kDocumentImpl);
  RegisterHostImplementation<WorkspaceImpl>(kWorkspaceImpl);
  // One class serves paragraph and character styles under two numbers; each object made from it
  // has its own list and default.
  RegisterHostImplementation<StyleGroupImpl>(kParaStyleGroupImpl);
  RegisterHostImplementation<StyleGroupImpl>(kCharStyleGroupImpl);
  RegisterHostImplementation<ObjectStyleGroupImpl>(kObjectStyleGroupImpl);
  RegisterHostImplementation<StrokeStyleGroupImpl>(kStrokeStyleGroupImpl);
  RegisterHostImplementation<SwatchListImpl>(kSwatchListImpl);
}

}  // namespace host
