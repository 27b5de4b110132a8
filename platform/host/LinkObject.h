// Link objects (IID_ILINKOBJECT): the document-side end of a link, which
// imports from the link's resource and exports into it.
//
// A module that links documents to its own kind of resource puts an
// implementation of ILinkObject on a persistent class of its own, built on
// CLinkObject, and overrides Import and Export. CLinkObject answers every
// other operation neutrally and keeps the links that use the object
// (AddLinkRef, RemoveLinkRef) in its persistent data. Reserved1 to
// Reserved3 are host slots with no meaning for the stand-in.
#ifndef PLATFORM_HOST_LINKOBJECT_H_
#define PLATFORM_HOST_LINKOBJECT_H_

#include <cstdint>
#include <vector>

#include "platform/host/Links.h"
#include "platform/host/Stream.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class ILinkObject : public IQzUnknown {
 public:
  virtual ClassID GetClientID() = 0;
  virtual bool16 IsDirectLink() = 0;
  // The object the link object stands for, as iid; null for none.
  virtual IQzUnknown* QueryLinkedObject(InterfaceID iid) = 0;
  virtual bool16 Reserved1() = 0;
  virtual int32_t Reserved2() = 0;
  virtual bool16 CanUpdate() = 0;
  virtual IQzUnknown* GetImportProvider() = 0;
  // Brings the resource's content into the document; an error code.
  virtual HostError Import(ILinkResource* resource) = 0;
  virtual IQzUnknown* GetExportProvider() = 0;
  // Writes the object's content into the resource; an error code.
  virtual HostError Export(ILinkResource* resource) = 0;
  virtual IQzUnknown* GetResolveProvider() = 0;
  virtual bool16 Reserved3() = 0;
  virtual std::vector<UID> GetLinks() = 0;
  virtual void MarkLinksModified() = 0;
  virtual void ClearLinksModified() = 0;
  virtual void AddLinkRef(UID link) = 0;
  virtual void RemoveLinkRef(UID link) = 0;

 protected:
  ~ILinkObject() = default;
};

class CLinkObject : public CQzUnknown<ILinkObject> {
 public:
  explicit CLinkObject(IQzUnknown* boss) : CQzUnknown<ILinkObject>(boss) {}
  ~CLinkObject() override = default;

  ClassID GetClientID() override { return 0; }
  bool16 IsDirectLink() override { return kFalse; }
  IQzUnknown* QueryLinkedObject(InterfaceID) override { return nullptr; }
  bool16 Reserved1() override { return kFalse; }
  int32_t Reserved2() override { return 0; }
  bool16 CanUpdate() override { return kTrue; }
  IQzUnknown* GetImportProvider() override { return nullptr; }
  HostError Import(ILinkResource*) override { return kFailure; }
  IQzUnknown* GetExportProvider() override { return nullptr; }
  HostError Export(ILinkResource*) override { return kFailure; }
  IQzUnknown* GetResolveProvider() override { return nullptr; }
  bool16 Reserved3() override { return kFalse; }
  std::vector<UID> GetLinks() override { return fLinks; }
  void MarkLinksModified() override;
  void ClearLinksModified() override;
  void AddLinkRef(UID link) override;
  void RemoveLinkRef(UID link) override;

  bool IsLinksModified() const { return fModified != kFalse; }
  // The links and the modified flag.
  void ReadWrite(IQzStream* stream, ImplementationID id);

 private:
  std::vector<UID> fLinks;
  bool16 fModified = kFalse;
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_LINKOBJECT_H_
