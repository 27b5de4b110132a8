// The FVX export's policy interface, its base class, and the output writer
// the export hands to the policy.
//
// An export runs in two phases: it collects the elements to write (and,
// while the policy resolves references, every element they refer to,
// reporting each reference found), then writes the configuration
// processing instructions and the element list through an IFVXOutput. The
// policy is told of every step and decides what is written; CFVXExportPolicy
// answers each question as a plain export would, and policies derive from it.
#ifndef PLATFORM_HOST_FVXEXPORT_H_
#define PLATFORM_HOST_FVXEXPORT_H_

#include <cstdint>
#include <vector>

#include "platform/host/DOMElement.h"
#include "platform/host/Unknown.h"
#include "platform/host/WideString.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

// Writes the markup of one export. Element names are written as they are.
class IFVXOutput {
 public:
  virtual ~IFVXOutput() = default;
  // Opens an element, which the next CloseElement closes; `flags` 1 puts
  // the element on a line of its own.
  virtual void OpenElement(const WideString& name, int32_t flags) = 0;
  virtual void CloseElement(int32_t flags) = 0;
  // With `raw` 1 the text is inserted as markup, unescaped.
  virtual void WriteText(const WideString& text, int32_t raw, int32_t flags) = 0;
};

// The export's options as the job-bag preferences keep them.
class FVXOptions {
 public:
  explicit FVXOptions(uint32_t options) : options_(options) {}
  bool16 IsExpandedStructure() const { return (options_ & 2u) != 0 ? kTrue : kFalse; }

 private:
  uint32_t options_;
};

class IFVXExportPolicy : public IQzUnknown {
 public:
  virtual void Init() = 0;
  virtual bool16 ShouldWriteConfigurationPIs(IDOMElement* element) = 0;
  // The target of the configuration PI; false writes none.
  virtual bool16 GetFVXType(WideString& type) = 0;
  // Appends the PI's pseudo-attributes, one entry each.
  virtual void GetConfigurationPIs(std::vector<WideString>& entries) = 0;
  // Asked of each collected element that is not a root.
  virtual bool16 ShouldWriteElement(IDOMElement* element) = 0;
  virtual bool16 ModifyDOMAttributes(IDOMElement* element, DOMAttributeList& attributes) = 0;
  virtual bool16 ModifyDOMAttributes_Internal(IDOMElement* element, DOMAttributeList& attributes) = 0;
  virtual bool16 ModifyChildren(IDOMElement* element, std::vector<IDOMElement*>& children) = 0;
  virtual bool16 ModifyElementList(std::vector<IDOMElement*>& elements) = 0;
  virtual void OnExportBegin(IFVXOutput* out, int32_t format, const std::vector<IDOMElement*>& roots) = 0;
  virtual void OnExportEnd(IFVXOutput* out) = 0;
  virtual void OnExportAbort(IFVXOutput* out) = 0;
  virtual bool16 ShouldResolveReferences() = 0;
  virtual bool16 SupportsContainerPackage() = 0;
  virtual void OnElementListBegin(IFVXOutput* out, const std::vector<IDOMElement*>& elements) = 0;
  virtual void OnElementListEnd(IFVXOutput* out) = 0;
  virtual void OnElementBegin_Internal(IFVXOutput* out, IDOMElement* element) = 0;
  virtual void OnElementBegin(IFVXOutput* out, IDOMElement* element) = 0;
  virtual void OnElementEnd_Internal(IFVXOutput* out, IDOMElement* element) = 0;
  virtual void OnElementEnd(IFVXOutput* out, IDOMElement* element) = 0;
  virtual void OnBeforeElementEnd(IFVXOutput* out, IDOMElement* element) = 0;
  virtual void OnBeginCollectElements(bool16 resolving, const std::vector<IDOMElement*>& roots) = 0;
  // False stops the export before anything is written.
  virtual bool16 OnEndCollectElements(IDOMElement* first, const std::vector<IDOMElement*>& elements,
                                      uint32_t status) = 0;
  virtual void OnReferenceFound(IDOMElement* element, IDOMElement* referenced) = 0;

 protected:
  ~IFVXExportPolicy() = default;
};

class CFVXExportPolicy : public CQzUnknown<IFVXExportPolicy> {
 public:
  explicit CFVXExportPolicy(IQzUnknown* boss) : CQzUnknown<IFVXExportPolicy>(boss) {}

  void Init() override {}
  bool16 ShouldWriteConfigurationPIs(IDOMElement*) override { return kTrue; }
  bool16 GetFVXType(WideString& type) override;
  void GetConfigurationPIs(std::vector<WideString>&) override {}
  bool16 ShouldWriteElement(IDOMElement*) override { return kTrue; }
  bool16 ModifyDOMAttributes(IDOMElement* element, DOMAttributeList& attributes) override {
    return ModifyDOMAttributes_Internal(element, attributes);
  }
  bool16 ModifyDOMAttributes_Internal(IDOMElement*, DOMAttributeList&) override { return kFalse; }
  bool16 ModifyChildren(IDOMElement*, std::vector<IDOMElement*>&) override { return kFalse; }
  bool16 ModifyElementList(std::vector<IDOMElement*>&) override { return kFalse; }
  void OnExportBegin(IFVXOutput*, int32_t, const std::vector<IDOMElement*>&) override {}
  void OnExportEnd(IFVXOutput*) override {}
  void OnExportAbort(IFVXOutput*) override {}
  bool16 ShouldResolveReferences() override { return kTrue; }
  bool16 SupportsContainerPackage() override { return kFalse; }
  void OnElementListBegin(IFVXOutput*, const std::vector<IDOMElement*>&) override {}
  void OnElementListEnd(IFVXOutput*) override {}
  void OnElementBegin_Internal(IFVXOutput*, IDOMElement*) override {}
  void OnElementBegin(IFVXOutput* out, IDOMElement* element) override { OnElementBegin_Internal(out, element); }
  void OnElementEnd_Internal(IFVXOutput*, IDOMElement*) override {}
  void OnElementEnd(IFVXOutput* out, IDOMElement* element) override { OnElementEnd_Internal(out, element); }
  void OnBeforeElementEnd(IFVXOutput*, IDOMElement*) override {}
  void OnBeginCollectElements(bool16, const std::vector<IDOMElement*>&) override {}
  bool16 OnEndCollectElements(IDOMElement*, const std::vector<IDOMElement*>&, uint32_t) override {
    return kTrue;
  }
  void OnReferenceFound(IDOMElement*, IDOMElement*) override {}
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_FVXEXPORT_H_
