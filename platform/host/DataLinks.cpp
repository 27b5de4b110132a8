/*
 * Keeps a document's placed files as persistent objects: a list that holds only UIDs, and one
 * object per link with its path, status and name error. Callers take a reference from the list and
 * reach the link through it. Each class saves and loads with the same ReadWrite, so the order of
 * its calls is the stored format.
 */
#include "platform/host/DataLinks.h"

#include <algorithm>
#include <vector>

#include "platform/host/DocumentParts.h"
#include "platform/host/HostParts.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/Stream.h"

namespace host {
namespace {

// Bounds what a length or count read from a stream may allocate, so damaged data cannot ask for
// gigabytes.
constexpr uint32_t kMaxCount = 1u << 20;

void XferText(IQzStream* stream, WideString& text) {
  std::string utf8 = text.ToUTF8();
  uint32_t length = static_cast<uint32_t>(utf8.size());
  stream->XferUInt32(length);
  if (stream->IsReading()) utf8.assign(std::min(length, kMaxCount), '\0');
  // A failed transfer returns before text is assigned, so a read that falls short leaves the old
  // value.
  if (!stream->XferExactly(reinterpret_cast<uint8_t*>(utf8.data()), static_cast<int32_t>(utf8.size()))) return;
  if (stream->IsReading()) text = WideString::FromUTF8(utf8);
}

class DataLinkListImpl final : public CQzUnknown<IDataLinkList> {
 public:
  explicit DataLinkListImpl(IQzUnknown* boss) : CQzUnknown<IDataLinkList>(boss) {}
  int32_t GetCount() override { return static_cast<int32_t>(links_.size()); }
  UIDRef GetNthLinkRef(int32_t index) override {
    if (index < 0 || index >= GetCount()) return UIDRef();
    return UIDRef(::GetDataBase(fBoss), links_[static_cast<size_t>(index)]);
  }
  void AddLink(UID link) override {
    // PreDirty comes first because undo saves what the object holds at that moment; after the push
    // it would save the new list.
    PreDirty();
    links_.push_back(link);
  }
  void ReadWrite(IQzStream* stream, ImplementationID) {
    uint32_t count = static_cast<uint32_t>(links_.size());
    stream->XferUInt32(count);
    if (stream->IsReading()) links_.assign(std::min(count, kMaxCount), kInvalidUID);
    // Goes through XferReference rather than XferUInt32 so that the database can collect these
    // links and map them when objects are copied.
    for (UID& link : links_) stream->XferReference(link);
  }

 private:
  std::vector<UID> links_;
};

class DataLinkImpl final : public CQzUnknown<IDataLink> {
 public:
  explicit DataLinkImpl(IQzUnknown* boss) : CQzUnknown<IDataLink>(boss) {}
  int32_t GetStatus(int32_t, int32_t, int32_t) override { return status_; }
  HostError GetNameInfo(NameInfo& info, WideString& type) override {
    // On an error, info and type keep what the caller had in them.
    if (error_ != kSuccess) return error_;
    info = hasFile_ ? NameInfo(FVFile(path_)) : NameInfo();
    type = WideString(u"file");
    return kSuccess;
  }
  void SetLink(const WideString& path, bool hasFile, int32_t status, HostError nameInfoError) override {
    PreDirty();
    path_ = path;
    hasFile_ = hasFile ? kTrue : kFalse;
    status_ = status;
    error_ = nameInfoError;
  }
  void ReadWrite(IQzStream* stream, ImplementationID) {
    XferText(stream, path_);
    stream->XferBool(hasFile_);
    stream->XferInt32(status_);
    stream->XferInt32(error_);
  }

 private:
  WideString path_;
  bool16 hasFile_ = kFalse;
  int32_t status_ = 0;
  HostError error_ = kSuccess;
};

}  // namespace

void RegisterDataLinkParts() {
  RegisterHostImplementation<DataLinkListImpl>(kDataLinkListImpl);
  RegisterHostImplementation<DataLinkImpl>(kDataLinkImpl);
}

}  // namespace host
