#include "platform/host/DataBase.h"

#include <algorithm>
#include <cstring>

#include "platform/host/Boss.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/Stream.h"

namespace host {
namespace {

constexpr char kMagic[4] = {'H', 'D', 'B', '1'};

// A stream over a byte string for persistent data; it lives on the stack of
// one read or write and belongs to no object. With a UID map, what it
// reads names the copies: UIDs outside the map become 0.
class PersistStream : public IQzStream {
 public:
  explicit PersistStream(std::string* bytes, bool reading, const std::map<UID, UID>* uidMap = nullptr)
      : bytes_(bytes), reading_(reading), uidMap_(uidMap) {}

  IQzUnknown* QueryInterface(InterfaceID) override { return nullptr; }
  void AddRef() override {}
  void Release() override {}

  int32_t XferByte(uint8_t* buffer, int32_t count) override {
    if (count <= 0) return 0;
    if (!reading_) {
      bytes_->append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
      return count;
    }
    const size_t n = std::min<size_t>(static_cast<size_t>(count), bytes_->size() - position_);
    std::memcpy(buffer, bytes_->data() + position_, n);
    position_ += n;
    if (n < static_cast<size_t>(count)) state_ = kStreamStateEOF;
    return static_cast<int32_t>(n);
  }
  int64_t Seek(int64_t, SeekFrom) override { return -1; }
  bool16 Open() override { return kTrue; }
  void Close() override {}
  void Flush() override {}
  StreamState GetStreamState() override { return state_; }
  bool16 IsReading() override { return reading_ ? kTrue : kFalse; }
  bool16 IsWriting() override { return reading_ ? kFalse : kTrue; }

 protected:
  UID TranslateReference(UID uid, bool) override {
    if (!uidMap_ || uid == kInvalidUID) return uid;
    const auto mapped = uidMap_->find(uid);
    return mapped == uidMap_->end() ? kInvalidUID : mapped->second;
  }

 private:
  std::string* bytes_;
  bool reading_;
  const std::map<UID, UID>* uidMap_;
  size_t position_ = 0;
  StreamState state_ = kStreamStateGood;
};

// Writes persistent data nowhere and notes every reference of it.
class ReferenceRecorder final : public PersistStream {
 public:
  ReferenceRecorder(UID from, ImplementationID implementation, std::vector<MemoryDataBase::Reference>* out)
      : PersistStream(&sink_, /*reading=*/false), from_(from), implementation_(implementation), out_(out) {}

 protected:
  UID TranslateReference(UID uid, bool owned) override {
    if (!owned && uid != kInvalidUID) out_->push_back({from_, implementation_, uid});
    return uid;
  }

 private:
  std::string sink_;
  UID from_;
  ImplementationID implementation_;
  std::vector<MemoryDataBase::Reference>* out_;
};

void PutU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// Reads saved bytes front to back; every read checks what is left.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}
  bool U32(uint32_t& value) {
    if (bytes_.size() - at_ < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
      value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    }
    at_ += 4;
    return true;
  }
  bool Bytes(uint32_t count, std::string& out) {
    if (bytes_.size() - at_ < count) return false;
    out = bytes_.substr(at_, count);
    at_ += count;
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
};

}  // namespace

MemoryDataBase::~MemoryDataBase() { DetachAll(); }

UID MemoryDataBase::NewUID(ClassID cls) {
  const auto declaration = FindClass(cls);
  if (!declaration || !declaration->persistent) return kInvalidUID;
  // Past the last number next_ has wrapped to 0; what follows is in use.
  if (next_ == kInvalidUID) return kInvalidUID;
  const UID uid = next_++;
  NoteChange(uid);
  records_[uid] = Record{cls, true, {}};
  return uid;
}

IQzUnknown* MemoryDataBase::Instantiate(UID uid, InterfaceID iid) {
  const auto record = records_.find(uid);
  if (record == records_.end()) return nullptr;
  if (const auto live = live_.find(uid); live != live_.end()) return live->second->QueryInterface(iid);
  Boss* boss = Boss::Make(record->second.cls, /*complete=*/false);
  if (!boss) return nullptr;
  boss->Attach(this, uid);
  live_[uid] = boss;
  std::vector<ImplementationID> persistent;
  for (const Boss::Part& part : boss->Parts()) {
    if (part.readWrite) persistent.push_back(part.id);
  }
  for (ImplementationID id : persistent) ReadPart(boss, id);
  IQzUnknown* answer = boss->QueryInterface(iid);
  boss->Release();
  return answer;
}

HostError MemoryDataBase::DeleteUID(UID uid) {
  if (!records_.contains(uid)) return kFailure;
  NoteChange(uid);
  records_.erase(uid);
  if (const auto live = live_.find(uid); live != live_.end()) {
    live->second->Detach();
    live_.erase(live);
  }
  return kSuccess;
}

bool16 MemoryDataBase::IsValidUID(UID uid) { return records_.contains(uid) ? kTrue : kFalse; }

ClassID MemoryDataBase::GetClass(UID uid) {
  const auto record = records_.find(uid);
  return record == records_.end() ? 0 : record->second.cls;
}

bool MemoryDataBase::IsDirty(UID uid) const {
  const auto record = records_.find(uid);
  return record != records_.end() && record->second.dirty;
}

void MemoryDataBase::MarkDirty(UID uid) {
  const auto record = records_.find(uid);
  if (record == records_.end()) return;
  NoteChange(uid);
  record->second.dirty = true;
}

void MemoryDataBase::OnLastRelease(Boss* boss) {
  if (records_.contains(boss->GetUID())) WriteParts(boss);
  live_.erase(boss->GetUID());
  boss->Detach();
}

void MemoryDataBase::WriteParts(Boss* boss) {
  const auto record = records_.find(boss->GetUID());
  if (record != records_.end()) WritePartsInto(boss, record->second);
}

void MemoryDataBase::WritePartsInto(Boss* boss, Record& record) {
  if (!boss->IsPersistent()) return;
  // Writing may make parts; take the list first.
  const std::vector<Boss::Part> parts = boss->Parts();
  for (const Boss::Part& part : parts) {
    if (!part.readWrite) continue;
    std::string bytes;
    PersistStream stream(&bytes, /*reading=*/false);
    part.readWrite(part.impl, &stream, part.id);
    record.data[part.id] = std::move(bytes);
  }
}

void MemoryDataBase::ReadPart(Boss* boss, ImplementationID impl) {
  const auto record = records_.find(boss->GetUID());
  if (record == records_.end()) return;
  const auto data = record->second.data.find(impl);
  if (data == record->second.data.end()) return;
  for (const Boss::Part& part : boss->Parts()) {
    if (part.id != impl || !part.readWrite) continue;
    std::string bytes = data->second;
    PersistStream stream(&bytes, /*reading=*/true);
    part.readWrite(part.impl, &stream, part.id);
    return;
  }
}

std::string MemoryDataBase::Save() {
  // Copy the live list: a ReadWrite may instantiate or release objects.
  const std::map<UID, Boss*> live = live_;
  for (const auto& [uid, boss] : live) {
    if (live_.contains(uid)) WriteParts(boss);
  }
  std::string out(kMagic, sizeof kMagic);
  PutU32(out, next_);
  PutU32(out, static_cast<uint32_t>(records_.size()));
  for (auto& [uid, record] : records_) {
    PutU32(out, uid);
    PutU32(out, record.cls);
    PutU32(out, static_cast<uint32_t>(record.data.size()));
    for (const auto& [impl, bytes] : record.data) {
      PutU32(out, impl);
      PutU32(out, static_cast<uint32_t>(bytes.size()));
      out += bytes;
    }
    record.dirty = false;
  }
  return out;
}

bool MemoryDataBase::Restart(const std::string& bytes) {
  if (bytes.size() < sizeof kMagic || bytes.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0) {
    return false;
  }
  const std::string body = bytes.substr(sizeof kMagic);
  Reader in(body);
  uint32_t next = 0;
  uint32_t count = 0;
  if (!in.U32(next) || !in.U32(count)) return false;
  std::map<UID, Record> records;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t uid = 0;
    uint32_t parts = 0;
    Record record;
    if (!in.U32(uid) || !in.U32(record.cls) || !in.U32(parts)) return false;
    if (uid == kInvalidUID || uid >= next || records.contains(uid)) return false;
    for (uint32_t p = 0; p < parts; ++p) {
      uint32_t impl = 0;
      uint32_t length = 0;
      std::string data;
      if (!in.U32(impl) || !in.U32(length) || !in.Bytes(length, data)) return false;
      record.data[impl] = std::move(data);
    }
    records[uid] = std::move(record);
  }
  if (!in.AtEnd()) return false;
  DetachAll();
  ForgetHistory();
  records_ = std::move(records);
  next_ = next;
  return true;
}

void MemoryDataBase::DetachAll() {
  for (const auto& [uid, boss] : live_) boss->Detach();
  live_.clear();
}

// ---- Undo ----

std::optional<MemoryDataBase::Record> MemoryDataBase::CurrentRecord(UID uid) {
  const auto record = records_.find(uid);
  if (record == records_.end()) return std::nullopt;
  Record copy = record->second;
  if (const auto live = live_.find(uid); live != live_.end()) WritePartsInto(live->second, copy);
  return copy;
}

void MemoryDataBase::NoteChange(UID uid) {
  if (open_.empty() || restoring_ || open_.back().contains(uid)) return;
  // Writing the live object's data may change nothing, but keep it out of the history.
  restoring_ = true;
  std::optional<Record> before = CurrentRecord(uid);
  restoring_ = false;
  open_.back().emplace(uid, std::move(before));
}

void MemoryDataBase::BeginChanges() { open_.emplace_back(); }

void MemoryDataBase::EndChanges(bool keep, const std::string& name) {
  if (open_.empty()) return;
  Snapshot level = std::move(open_.back());
  open_.pop_back();
  if (!keep) {
    static_cast<void>(Restore(level));  // what the rollback replaced is not wanted
    return;
  }
  if (!open_.empty()) {
    // The enclosing level's own snapshot of a UID is the older one.
    for (auto& [uid, record] : level) open_.back().try_emplace(uid, std::move(record));
    return;
  }
  if (level.empty()) return;
  undo_.push_back({name, std::move(level), {}});
  redo_.clear();
}

bool MemoryDataBase::Undo() {
  if (!open_.empty() || undo_.empty()) return false;
  Step step = std::move(undo_.back());
  undo_.pop_back();
  step.after = Restore(step.before);
  redo_.push_back(std::move(step));
  return true;
}

bool MemoryDataBase::Redo() {
  if (!open_.empty() || redo_.empty()) return false;
  Step step = std::move(redo_.back());
  redo_.pop_back();
  step.before = Restore(step.after);
  undo_.push_back(std::move(step));
  return true;
}

MemoryDataBase::Snapshot MemoryDataBase::Restore(const Snapshot& snapshot) {
  restoring_ = true;
  Snapshot replaced;
  for (const auto& [uid, record] : snapshot) replaced.emplace(uid, CurrentRecord(uid));
  std::vector<Boss*> reread;
  for (const auto& [uid, record] : snapshot) {
    const auto live = live_.find(uid);
    if (!record) {
      records_.erase(uid);
      if (live != live_.end()) {
        live->second->Detach();
        live_.erase(live);
      }
      continue;
    }
    records_[uid] = *record;
    records_[uid].dirty = true;
    if (live != live_.end()) reread.push_back(live->second);
  }
  // Live objects read their data back once every record is in place, since
  // reading may instantiate others.
  for (Boss* boss : reread) {
    boss->AddRef();
    std::vector<ImplementationID> persistent;
    for (const Boss::Part& part : boss->Parts()) {
      if (part.readWrite) persistent.push_back(part.id);
    }
    for (ImplementationID id : persistent) ReadPart(boss, id);
    boss->Release();
  }
  restoring_ = false;
  return replaced;
}

void MemoryDataBase::ForgetHistory() {
  open_.clear();
  undo_.clear();
  redo_.clear();
}

// ---- References and copies ----

std::vector<MemoryDataBase::Reference> MemoryDataBase::CollectReferences() {
  std::vector<UID> uids;
  for (const auto& [uid, record] : records_) uids.push_back(uid);
  std::vector<Reference> references;
  for (UID uid : uids) {
    QPtr<IQzUnknown> object(Instantiate(uid, IID_IHOSTBOSS));
    Boss* boss = Boss::Of(object.get());
    if (!boss || !boss->IsPersistent()) continue;
    const std::vector<Boss::Part> parts = boss->Parts();
    for (const Boss::Part& part : parts) {
      if (!part.readWrite) continue;
      ReferenceRecorder recorder(uid, part.id, &references);
      part.readWrite(part.impl, &recorder, part.id);
    }
  }
  return references;
}

std::vector<UID> MemoryDataBase::CopyObjects(MemoryDataBase& source, const std::vector<UID>& uids) {
  std::map<UID, UID> uidMap;
  std::vector<UID> copies;
  for (UID uid : uids) {
    const UID copy = source.IsValidUID(uid) ? NewUID(source.GetClass(uid)) : kInvalidUID;
    if (copy != kInvalidUID) uidMap[uid] = copy;
    copies.push_back(copy);
  }
  for (size_t i = 0; i < uids.size(); ++i) {
    if (copies[i] == kInvalidUID) continue;
    const std::optional<Record> original = source.CurrentRecord(uids[i]);
    QPtr<IQzUnknown> object(Instantiate(copies[i], IID_IHOSTBOSS));
    Boss* boss = Boss::Of(object.get());
    if (!original || !boss) continue;
    MarkDirty(copies[i]);
    // Reading may make parts; take the list first.
    const std::vector<Boss::Part> parts = boss->Parts();
    for (const Boss::Part& part : parts) {
      const auto data = original->data.find(part.id);
      if (!part.readWrite || data == original->data.end()) continue;
      std::string bytes = data->second;
      PersistStream stream(&bytes, /*reading=*/true, &uidMap);
      part.readWrite(part.impl, &stream, part.id);
    }
  }
  return copies;
}

}  // namespace host
