// A document's data links: the outside files it places.
//
// The document's root object answers IDataLinkList; each link is an object
// of the document answering IDataLink, with a status (0 when the file is
// there to be taken) and its name information, which names the file.
#ifndef PLATFORM_HOST_DATALINKS_H_
#define PLATFORM_HOST_DATALINKS_H_

#include <cstdint>

#include "platform/host/DataBase.h"
#include "platform/host/Files.h"
#include "platform/host/Unknown.h"
#include "platform/host/WideString.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class NameInfo {
 public:
  NameInfo() = default;
  explicit NameInfo(FVFile file) : file_(std::move(file)), hasFile_(true) {}
  // Null when the link names no file.
  const FVFile* GetFile() const { return hasFile_ ? &file_ : nullptr; }

 private:
  FVFile file_;
  bool hasFile_ = false;
};

class IDataLinkList : public IQzUnknown {
 public:
  virtual int32_t GetCount() = 0;
  // The link's object; a null UIDRef outside the list.
  virtual UIDRef GetNthLinkRef(int32_t index) = 0;

  virtual void AddLink(UID link) = 0;

 protected:
  ~IDataLinkList() = default;
};

class IDataLink : public IQzUnknown {
 public:
  // 0 when the linked file can be taken. The three operands select what is
  // asked about; the host's answer does not depend on them.
  virtual int32_t GetStatus(int32_t what, int32_t how, int32_t flags) = 0;
  virtual HostError GetNameInfo(NameInfo& info, WideString& type) = 0;

  // The host's side, for making links.
  virtual void SetLink(const WideString& path, bool hasFile, int32_t status, HostError nameInfoError) = 0;

 protected:
  ~IDataLink() = default;
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_DATALINKS_H_
