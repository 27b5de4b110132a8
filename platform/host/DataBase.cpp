#include "platform/host/DataBase.h"

#include <algorithm>
#include <cstring>

#include "platform/host/Boss.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/Stream.h"

namespace host {
namespace {

constexpr char kMagic[4] = {'H', 'D', 'B', '1'};

// A stream over a byte string for persistent data; it lives on the stack of
// one read or write and belongs to no object.
class PersistStream final : public IQzStream {
 public:
  explicit PersistStream(std::string* bytes, bool reading) : bytes_(bytes), reading_(reading) {}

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

 private:
  std::string* bytes_;
  bool reading_;
  size_t position_ = 0;
  StreamState state_ = kStreamStateGood;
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
  if (records_.erase(uid) == 0) return kFailure;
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
  if (const auto record = records_.find(uid); record != records_.end()) record->second.dirty = true;
}

void MemoryDataBase::OnLastRelease(Boss* boss) {
  if (records_.contains(boss->GetUID())) WriteParts(boss);
  live_.erase(boss->GetUID());
  boss->Detach();
}

void MemoryDataBase::WriteParts(Boss* boss) {
  if (!boss->IsPersistent()) return;
  // Writing may make parts; take the list first.
  const std::vector<Boss::Part> parts = boss->Parts();
  for (const Boss::Part& part : parts) {
    if (!part.readWrite) continue;
    std::string bytes;
    PersistStream stream(&bytes, /*reading=*/false);
    part.readWrite(part.impl, &stream, part.id);
    const auto record = records_.find(boss->GetUID());
    if (record != records_.end()) record->second.data[part.id] = std::move(bytes);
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
  records_ = std::move(records);
  next_ = next;
  return true;
}

void MemoryDataBase::DetachAll() {
  for (const auto& [uid, boss] : live_) boss->Detach();
  live_.clear();
}

}  // namespace host
