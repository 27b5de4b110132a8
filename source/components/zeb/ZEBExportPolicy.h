// ZEBExportPolicy: the FVX export policy of resource exports.
//
// It marks the output as a snippet of type "DocumentResource", wraps the
// exported elements in "SnippetRoot", reports every reference found to the
// dependency handler of its boss's IZEBExportPolicyData, and at the end of
// the element list has that handler write the dependency record. The boss's
// bool data selects the pass: true collects (references are recorded, the
// status stored, and the export stops before writing), false writes.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBEXPORTPOLICY_H_
#define SOURCE_COMPONENTS_ZEB_ZEBEXPORTPOLICY_H_

#include <memory>
#include <vector>

#include "platform/host/FVXExport.h"
#include "source/components/zeb/ZEBTracer.h"

class IZEBExportPolicyData;

class ZEBExportPolicy final : public CFVXExportPolicy {
 public:
  explicit ZEBExportPolicy(IQzUnknown* boss);
  ~ZEBExportPolicy() override;

  bool16 ShouldWriteConfigurationPIs(IDOMElement* element) override;
  bool16 GetFVXType(WideString& type) override;
  void GetConfigurationPIs(std::vector<WideString>& entries) override;
  // The given elements are written; nothing else the export collects.
  bool16 ShouldWriteElement(IDOMElement* element) override;
  bool16 ModifyDOMAttributes(IDOMElement* element, DOMAttributeList& attributes) override;
  bool16 ModifyChildren(IDOMElement* element, std::vector<IDOMElement*>& children) override;
  bool16 ModifyElementList(std::vector<IDOMElement*>& elements) override;
  void OnExportBegin(IFVXOutput* out, int32_t format, const std::vector<IDOMElement*>& roots) override;
  void OnExportEnd(IFVXOutput* out) override;
  void OnExportAbort(IFVXOutput* out) override;
  bool16 ShouldResolveReferences() override;
  void OnElementListBegin(IFVXOutput* out, const std::vector<IDOMElement*>& elements) override;
  void OnElementListEnd(IFVXOutput* out) override;
  void OnElementBegin(IFVXOutput* out, IDOMElement* element) override;
  void OnElementEnd(IFVXOutput* out, IDOMElement* element) override;
  void OnBeginCollectElements(bool16 resolving, const std::vector<IDOMElement*>& roots) override;
  bool16 OnEndCollectElements(IDOMElement* first, const std::vector<IDOMElement*>& elements,
                              uint32_t status) override;
  void OnReferenceFound(IDOMElement* element, IDOMElement* referenced) override;

 private:
  host::QPtr<IZEBExportPolicyData> PolicyData();
  // The bool data of the boss; false, with a report, when it is missing.
  bool CollectPass();
  void TraceElement(IDOMElement* element);
  void TraceList(const char* header, const std::vector<IDOMElement*>& elements);
  void ClearCollected() { fCollected.clear(); }

  std::unique_ptr<AbstractZEBTracer> fTracer;
  // The written elements, in the order their ends were written.
  std::vector<host::QPtr<IDOMElement>> fCollected;
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBEXPORTPOLICY_H_
