// The references between the resources of one package export, and the
// writer of each snippet's dependency record.
//
// The package export owns the handler for the length of one call. Its
// collecting pass has the export policy record every reference found
// (AddDependency) and store the pass's status; the export then hands over
// one ResourceMetaInfo per exported element. The write pass of each snippet
// has the policy call WriteDependencies with the elements of that snippet.
// Elements are held with one reference and compared by identity.
#ifndef SOURCE_COMPONENTS_ZEB_RESOURCEDEPENDENCYHANDLER_H_
#define SOURCE_COMPONENTS_ZEB_RESOURCEDEPENDENCYHANDLER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/host/DOMElement.h"
#include "platform/host/FVXExport.h"
#include "source/components/zeb/IZEBResourceType.h"
#include "source/components/zeb/ZEBXMP.h"

// What the record says of one exported element.
struct ResourceMetaInfo {
  host::QPtr<IDOMElement> element;
  host::QPtr<IZEBResourceType> resourceType;
  // The element's Self, UTF-8.
  std::string name;
  // Always empty.
  std::string type;
  // The kind's snippet entry, e.g. "resources/swatches.fvds".
  std::string href;
};

class ResourceDependencyHandler {
 public:
  ResourceDependencyHandler() = default;
  ResourceDependencyHandler(const ResourceDependencyHandler&) = delete;
  ResourceDependencyHandler& operator=(const ResourceDependencyHandler&) = delete;

  // Forgets the references; the records and the status stay.
  void Clear();
  // Records that `element` refers to `referenced`; nothing when either is
  // no DOM element. A reference recorded twice is listed twice.
  void AddDependency(IQzUnknown* element, IQzUnknown* referenced);
  // Writes the record of the elements that refer to others, in the order
  // of `elements`, as raw markup into the output. A dependency without a
  // record is reported and left out; an element without one stops the
  // writer. True when a record was missing.
  bool WriteDependencies(IFVXOutput* out, const std::vector<IDOMElement*>& elements);

  // Forgets every reference from or to an element the predicate refuses.
  void KeepOnly(const std::function<bool(IDOMElement*)>& keep);
  // Every element that refers to another, then each it refers to, in the
  // order they were first recorded.
  std::vector<IDOMElement*> ReferencedElements() const;
  bool HasReferences() const { return !references_.empty(); }

  void SetMetaInfo(std::vector<ResourceMetaInfo> metaInfo) { metaInfoArray_ = std::move(metaInfo); }
  const std::vector<ResourceMetaInfo>& GetMetaInfo() const { return metaInfoArray_; }
  // 1 until the collecting pass stores its status.
  uint32_t GetCollectStatus() const { return collectStatus_; }
  void SetCollectStatus(uint32_t status) { collectStatus_ = status; }

  // For tests: the toolkit the record is made with.
  void SetToolkit(zeb::xmp::Toolkit* toolkit) { toolkit_ = toolkit; }

 private:
  struct References {
    host::QPtr<IDOMElement> element;
    std::vector<host::QPtr<IDOMElement>> depResources;
  };

  const ResourceMetaInfo* FindMetaInfo(IDOMElement* element) const;

  std::map<IDOMElement*, References> references_;
  // The keys of references_ in the order they were first recorded, so that
  // what follows from them does not depend on where objects lie in memory.
  std::vector<IDOMElement*> order_;
  std::vector<ResourceMetaInfo> metaInfoArray_;
  uint32_t collectStatus_ = 1;
  zeb::xmp::Toolkit* toolkit_ = &zeb::xmp::DefaultToolkit();
};

#endif  // SOURCE_COMPONENTS_ZEB_RESOURCEDEPENDENCYHANDLER_H_
