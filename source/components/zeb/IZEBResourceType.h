// One kind of document resource as a job bag carries it: character,
// paragraph, object and stroke styles, and swatches.
//
// Each kind is a provider of kZEBResourceTypeService; every user lists the
// kinds through the session's service registry and asks each provider for
// this interface. A kind knows its resource type ID (which is also the IID
// of its container on a workspace), its snippet file and element name, how
// to list a document's resources of the kind and complete a list with what
// they depend on, and how to recognise, delete and rename one.
#ifndef SOURCE_COMPONENTS_ZEB_IZEBRESOURCETYPE_H_
#define SOURCE_COMPONENTS_ZEB_IZEBRESOURCETYPE_H_

#include <cstdint>

#include "platform/host/DataBase.h"
#include "platform/host/Stream.h"
#include "platform/host/Unknown.h"
#include "platform/host/WideString.h"

class IZEBResourceType : public IQzUnknown {
 public:
  virtual void GetResourceTypeID(uint32_t& out) = 0;
  // Imports every snippet of the stream, whatever its kind.
  virtual HostError ImportResources(IQzStream* stream) = 0;
  // Writes the resources into a new job bag at the stream's file.
  virtual HostError ExportResources(const UIDList& resources, IQzStream* stream) = 0;
  // The file type of resource files beside a document (311).
  virtual void GetFileTypeID(uint32_t& out) = 0;
  // Put between a document's name and the extension of its resource file.
  virtual QzString GetSuffix() = 0;
  // "swatches.fvds", or with the folder "resources/swatches.fvds".
  virtual void GetFileName(bool withFolder, QzString& out) = 0;
  virtual void CollectResources(IDataBase* db, UIDList& out) = 0;
  // Appends what the listed resources depend on and the list lacks.
  virtual void AddDependentResources(UIDList& resources) = 0;
  // The id of the kind's snippet entry in a resources package.
  virtual void GetElementName(QzString& out) = 0;
  virtual bool16 IsWorkspaceResource(IQzUnknown* resource) = 0;
  virtual bool HandlesResource(const UIDRef& resource) = 0;
  virtual HostError DeleteResource(const UIDRef& resource) = 0;
  virtual bool16 CanRename(const UIDRef& resource) = 0;

 protected:
  ~IZEBResourceType() = default;
};

#endif  // SOURCE_COMPONENTS_ZEB_IZEBRESOURCETYPE_H_
