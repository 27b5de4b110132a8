// A document's root object, its workspace and the workspace's containers.
//
// The root object of a document database (UID 1) answers IDocument with the
// UIDRef of the document's workspace. The workspace keeps one container per
// kind of resource, and the container of a kind is the workspace's
// interface whose number is the kind's resource type ID. Containers list
// UIDs only; the resources themselves are objects of the same database.
// The Add and Remove operations are the host's own, for the objects that
// make and delete resources.
#ifndef PLATFORM_HOST_WORKSPACE_H_
#define PLATFORM_HOST_WORKSPACE_H_

#include <cstdint>

#include "platform/host/DataBase.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IDocument : public IQzUnknown {
 public:
  virtual UIDRef GetDocWorkspace() = 0;

 protected:
  ~IDocument() = default;
};

// The workspace itself; its containers are reached by QueryInterface.
class IWorkspace : public IQzUnknown {
 protected:
  ~IWorkspace() = default;
};

// Character or paragraph styles: a root style, a default style that every
// new document has (0 when the kind has none), and the rest.
class IStyleGroupManager : public IQzUnknown {
 public:
  virtual UID GetRootStyleUID() = 0;
  virtual UID GetDefaultStyleUID() = 0;
  // The styles of the hierarchy whose objects carry `iid`: the root first,
  // then the others in the order they were made.
  virtual void GetStyleHierarchy(UIDList& out, InterfaceID iid) = 0;

  virtual void AddStyle(UID style) = 0;
  virtual void RemoveStyle(UID style) = 0;
  virtual void SetDefaultStyleUID(UID style) = 0;
  // Whether the hierarchy lists the default style; it does unless told.
  virtual void SetHierarchyListsDefault(bool lists) = 0;

 protected:
  ~IStyleGroupManager() = default;
};

class IObjectStyleGroup : public IQzUnknown {
 public:
  virtual int32_t GetCount() = 0;
  // 0 outside the list.
  virtual UID GetNthUID(int32_t index) = 0;
  // -1 when absent.
  virtual int32_t IndexOf(UID style) = 0;
  // As IStyleGroupManager's: the root object style first.
  virtual void GetStyleHierarchy(UIDList& out, InterfaceID iid) = 0;

  virtual void AddStyle(UID style) = 0;
  virtual void RemoveStyle(UID style) = 0;

 protected:
  ~IObjectStyleGroup() = default;
};

class IStrokeStyleGroup : public IQzUnknown {
 public:
  virtual int32_t GetCount() = 0;
  // False for an index outside the list and for an entry that cannot be read.
  virtual bool16 GetNthEntry(int32_t index, ClassID& cls, UID& uid) = 0;
  // Whether the style is listed under the key (kStrokeStyleKey).
  virtual bool16 Find(uint32_t key, UID style) = 0;

  virtual void AddStyle(UID style, ClassID cls) = 0;
  virtual void RemoveStyle(UID style) = 0;
  // A damaged entry stays listed but cannot be read.
  virtual void SetEntryReadable(UID style, bool readable) = 0;

 protected:
  ~IStrokeStyleGroup() = default;
};

class ISwatchList : public IQzUnknown {
 public:
  virtual int32_t GetCount() = 0;
  // 0 outside the list.
  virtual UID GetNthSwatchUID(int32_t index) = 0;
  // -1 when absent.
  virtual int32_t Location(UID swatch) = 0;

  virtual void AddSwatch(UID swatch) = 0;
  virtual void RemoveSwatch(UID swatch) = 0;

 protected:
  ~ISwatchList() = default;
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_WORKSPACE_H_
