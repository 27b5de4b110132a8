// The link utilities (IID_IZEBLINKUTILS, on the utilities object): they keep
// a document's links to a resource file in step with what an import of the
// file brought, and query the document's links.
//
// The resource import calls UpdateAssetLinks after importing a linked file
// with the option to update links. It runs the replace command
// (ReplaceZEBLinkObjectCmd.h), which deletes the resources a link object of
// the file stood for and the file no longer carries, unless something else
// still uses them. Link objects are never pointed at the resources that
// came in: UpdateLinkObjects and GetLinkObjects answer false and do
// nothing, SetLinkObjectResources does nothing, and so GetLinkResources
// never finds anything and a link object's data keeps the UIDs it had.
//
// Error codes are host error codes: 0 success, 1 a failure without a code
// of its own, otherwise the code of the command that ran.
#ifndef SOURCE_COMPONENTS_ZEB_IZEBLINKUTILS_H_
#define SOURCE_COMPONENTS_ZEB_IZEBLINKUTILS_H_

#include <cstdint>
#include <vector>

#include "platform/host/DataBase.h"
#include "platform/host/Links.h"
#include "platform/host/Stream.h"
#include "platform/host/Unknown.h"

class IZEBLinkUtils : public IQzUnknown {
 public:
  // The stream of the imported file, every resource the import matched or
  // created, and those it created; the last two operands are not used.
  virtual HostError UpdateAssetLinks(IQzStream* stream, const UIDList& imported, const UIDList& newItems,
                                     int32_t unused1, int32_t unused2) = 0;
  // Runs the replace command for the link resource of the imported file.
  virtual HostError ReplaceLinkObjects(const UIDList& imported, const UIDList& newItems, UID linkResource) = 0;
  // No behaviour: false.
  virtual bool16 UpdateLinkObjects(const UIDList& items, bool16* changed, const UIDList& linkObjects) = 0;
  // No behaviour: false, `linkObjects` unchanged.
  virtual bool16 GetLinkObjects(const UIDList& items, UIDList& linkObjects) = 0;
  // False, `out` unchanged, since no link objects are found.
  virtual bool16 GetLinkResources(const UIDList& items, UIDList& out) = 0;
  // No behaviour.
  virtual void SetLinkObjectResources(const UIDList& resources, const UIDRef& linkObject) = 0;

  // The single forms replace `out` by the links of the resource, of the
  // object or of the database, of that link type; true when there is one.
  // A database without a link manager is reported and answers false.
  virtual bool16 QueryLinksOfResource(const UIDRef& resource, ILink::LinkType type, std::vector<UID>& out) = 0;
  // The list forms clear `out` and append the links of every listed
  // resource or object, of every type; true when `out` holds one. A
  // database without a link manager answers false.
  virtual bool16 QueryLinksOfResources(const UIDList& resources, UIDList& out) = 0;
  virtual bool16 QueryLinksOfObject(const UIDRef& object, ILink::LinkType type, std::vector<UID>& out) = 0;
  virtual bool16 QueryLinksOfObjects(const UIDList& objects, UIDList& out) = 0;
  virtual bool16 QueryLinksOfType(IDataBase* db, ILink::LinkType type, std::vector<UID>& out) = 0;

  // Deletes each still valid UID of `previous` that `current` lacks and
  // that nothing else refers to, through the resource kinds that handle
  // it. Only the references of `owner`'s own link-object data, and those
  // of links, do not count: another link object standing for the resource
  // keeps it. Failed deletions pass unnoticed.
  virtual void DeleteUnusedResources(const UIDList& current, const std::vector<UID>& previous, UID owner) = 0;
  // True when a listed UID is a link resource with status 0 whose single
  // import link has status 0.
  virtual bool16 HasImportedLinkResource(const UIDList& items) = 0;

 protected:
  ~IZEBLinkUtils() = default;
};

#endif  // SOURCE_COMPONENTS_ZEB_IZEBLINKUTILS_H_
