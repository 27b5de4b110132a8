// ZEBImportPolicy: the common base of the plug-in's resource import
// policies (ZEBResourceImportPolicies.h, ZEBAutoRenameResourceImportPolicy.h).
//
// It accepts snippets of type "DocumentResource" only, passes over their
// "SnippetRoot" wrapper and the XMP packet of dependencies, places the
// resources under the document's root (or under the import parent, for an
// element marked "SnPa"), and records which resources matched existing ones
// and which were created. At the end of the import it merges that into the
// boss's IZEBImportResultsData; an aborted import reaches nothing there.
//
// The stack of attribute-setting states tells derived policies, element by
// element, whether an incoming element's attributes are to be set on the
// one it meets. The host calls strictly nested; calls that are not are
// reported, and the stack and the nesting level are never taken below their
// bottom. A policy object serves one import; the import parent is borrowed
// from the host for its length.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBIMPORTPOLICY_H_
#define SOURCE_COMPONENTS_ZEB_ZEBIMPORTPOLICY_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/host/DataBase.h"
#include "platform/host/FVXImport.h"
#include "source/components/zeb/IZEBImportResultsData.h"

class ZEBImportPolicy : public CFVXImportPolicy {
 public:
  explicit ZEBImportPolicy(IQzUnknown* boss);
  ~ZEBImportPolicy() override;

  void OnImportBegin(IDOMElement* parent) override;
  HostError OnImportEnd(const FVXImportNames& names) override;
  void OnImportAbort() override;
  int32_t GetElementDisposition(ScriptID elementID, const WideString& name, DOMAttributeList& attributes,
                                ElementDisposition& disposition) override;
  void OnElementCreateBegin(ScriptID elementID, const DOMAttributeList& attributes) override;
  void OnElementCreated(IDOMElement* parent, IDOMElement* element, bool16 matched) override;
  void OnElementCreateEnd(ScriptID elementID, IDOMElement* element) override;
  void OnElementEnd(ScriptID elementID, const WideString& name) override;
  bool16 AcceptsSnippetType(const QzString& snippetType) override;
  // Swatches by name, or unnamed ones by colour space and value; gradients
  // by name; the rest as the host matches them.
  bool16 ShouldCompareAttributes(ScriptID elementID, const DOMAttributeList& attributes,
                                 DOMAttributeList& comparison) override;
  bool16 ShouldRecordSelfIDs() override { return kFalse; }

 protected:
  // The state of an element's attribute setting.
  enum AttributeSettingState : int32_t {
    kSentinelState = -1,
    // An object style or gradient that met an existing one: its children keep their values.
    kMatchedState = 0,
    kStyleOrGradientState = 1,
    kOtherState = 2,
    kGradientStopState = 4,
  };
  using AttributeSetting = std::pair<ScriptID, int32_t>;

  // The innermost element's entry; the sentinel, with a report, when the
  // stack is empty.
  AttributeSetting TopAttributeSetting() const;
  // A found object style or gradient keeps its children's values; nothing
  // for any other entry.
  void MarkTopMatched();
  // What becomes of an existing element that an incoming one met, when the
  // existing one is to stay: a gradient stop takes the incoming attributes,
  // anything else keeps its own, references included.
  void KeepFoundElement(IDOMElement* found, FVXImportHelper& helper);

 private:
  void AddNewElement(IDOMElement* element, UID uid);
  void PopAttributeSetting();

  std::vector<AttributeSetting> fAttributeSettingStack;
  IDOMElement* fImportParent = nullptr;
  uint32_t fNestingLevel = 0;
  IDataBase* fDataBase = nullptr;
  WideString fRootElementName;
  UIDList fImportedItemList;
  UIDList fImportedNewItemList;
  UIDList fMatchedItemList;
  IZEBImportResultsData::SelfIDList fSelfIDs;
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBIMPORTPOLICY_H_
