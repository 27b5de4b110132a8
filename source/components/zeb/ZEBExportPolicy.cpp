/*
 * Answers the host's export callbacks to produce a snippet with its dependency record, tracing the
 * calls as they come. Elements gather in fCollected as they end, and OnElementListEnd hands them
 * to the handler found through PolicyData before it closes the root. In a collecting pass the
 * handler is cleared when collection begins and given the status when it ends, and the export is
 * told to stop. A writing pass does not clear the handler, so references it already holds remain
 * available for the record.
 */
#include "source/components/zeb/ZEBExportPolicy.h"

#include <string>

#include "platform/host/HostData.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/StringTable.h"
#include "source/components/zeb/IZEBExportPolicyData.h"
#include "source/components/zeb/ResourceDependencyHandler.h"
#include "source/components/zeb/ZEBAssert.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBRegistration.h"

using host::QPtr;

namespace {

constexpr char16_t kSnippetRootName[] = u"SnippetRoot";
constexpr char16_t kSnippetType[] = u"DocumentResource";

std::string AttributesText(const DOMAttributeList& attributes) {
  std::string text;
  for (const DOMAttribute& attribute : attributes) {
    if (!text.empty()) text += ", ";
    text += host::ScriptIDText(attribute.id) + "=" + attribute.value.GetValueAsString().ToUTF8();
  }
  return text;
}

}  // namespace

// The tracer is set from the start, so the methods call it without a null check.
ZEBExportPolicy::ZEBExportPolicy(IQzUnknown* boss) : CFVXExportPolicy(boss), fTracer(new NullZEBTracer()) {}

ZEBExportPolicy::~ZEBExportPolicy() = default;

// Null, after a report, when the boss has no policy data. The callers then go on without a
// handler, so the export runs but records no dependencies.
QPtr<IZEBExportPolicyData> ZEBExportPolicy::PolicyData() {
  QPtr<IZEBExportPolicyData> data(this, IID_IZEBEXPORTPOLICYDATA);
  ZEB_ASSERT(data, "policyData");
  return data;
}

bool ZEBExportPolicy::CollectPass() {
  QPtr<IBoolData> boolData(this, IID_IBOOLDATA);
  ZEB_ASSERT(boolData, "iBoolData");
  return boolData && boolData->Get();
}

void ZEBExportPolicy::TraceElement(IDOMElement* element) {
  // Checked here as well as in the tracer, to spare building the name text when nothing is traced.
  if (!fTracer->Enabled() || !element) return;
  fTracer->Trace("Element: %s", element->GetElementName().ToUTF8().c_str());
}

void ZEBExportPolicy::TraceList(const char* header, const std::vector<IDOMElement*>& elements) {
  if (!fTracer->Enabled()) return;
  fTracer->Trace("%s", header);
  fTracer->Indent();
  for (IDOMElement* element : elements) TraceElement(element);
  fTracer->Outdent();
}

bool16 ZEBExportPolicy::ShouldWriteConfigurationPIs(IDOMElement* element) {
  fTracer->Trace("%s", "ShouldWriteConfigurationPIs");
  TraceElement(element);
  return CFVXExportPolicy::ShouldWriteConfigurationPIs(element);
}

bool16 ZEBExportPolicy::GetFVXType(WideString& type) {
  fTracer->Trace("%s", "GetFVXType");
  type = StringTable::Translate(WideString(u"pi_for_SnippetFVX"));
  return kTrue;
}

void ZEBExportPolicy::GetConfigurationPIs(std::vector<WideString>& entries) {
  fTracer->Trace("%s", "GetConfigurationPIs");
  // The key comes from the string table and the value is fixed, so the entry reads
  // <key>="DocumentResource", quotes included.
  WideString entry = StringTable::Translate(WideString(u"pi_for_SnippetType"));
  entry.Append(WideString(u"=\"")).Append(WideString(kSnippetType)).Append(WideString(u"\""));
  entries.push_back(std::move(entry));
}

bool16 ZEBExportPolicy::ShouldWriteElement(IDOMElement* element) {
  fTracer->Trace("%s", "ShouldWriteElement");
  TraceElement(element);
  return kFalse;
}

bool16 ZEBExportPolicy::ModifyDOMAttributes(IDOMElement* element, DOMAttributeList& attributes) {
  fTracer->Trace("%s", "ModifyDOMAttributes");
  TraceElement(element);
  if (fTracer->Enabled()) fTracer->Trace("Attributes: %s", AttributesText(attributes).c_str());
  return CFVXExportPolicy::ModifyDOMAttributes(element, attributes);
}

bool16 ZEBExportPolicy::ModifyChildren(IDOMElement* element, std::vector<IDOMElement*>& children) {
  fTracer->Trace("%s", "ModifyChildren");
  TraceElement(element);
  // Traced before the base class runs, so the trace shows the children as they were handed in,
  // before any change.
  TraceList("inList", children);
  return CFVXExportPolicy::ModifyChildren(element, children);
}

bool16 ZEBExportPolicy::ModifyElementList(std::vector<IDOMElement*>& elements) {
  fTracer->Trace("%s", "ModifyElementList");
  TraceList("inList", elements);
  return CFVXExportPolicy::ModifyElementList(elements);
}

void ZEBExportPolicy::OnExportBegin(IFVXOutput* out, int32_t format, const std::vector<IDOMElement*>& roots) {
  fTracer->Trace("%s", "OnExportBegin");
  CFVXExportPolicy::OnExportBegin(out, format, roots);
}

void ZEBExportPolicy::OnExportEnd(IFVXOutput* out) {
  CFVXExportPolicy::OnExportEnd(out);
  fTracer->Trace("%s", "OnExportEnd");
}

void ZEBExportPolicy::OnExportAbort(IFVXOutput* out) {
  CFVXExportPolicy::OnExportAbort(out);
  fTracer->Trace("%s", "OnExportAbort");
}

bool16 ZEBExportPolicy::ShouldResolveReferences() {
  fTracer->Trace("%s", "ShouldResolveReferences");
  QPtr<IZEBExportPolicyData> data = PolicyData();
  // The policy data decides when it is there; the base class's answer is the fallback.
  return data ? data->GetResolveReferences() : CFVXExportPolicy::ShouldResolveReferences();
}

void ZEBExportPolicy::OnElementListBegin(IFVXOutput* out, const std::vector<IDOMElement*>& elements) {
  fTracer->Trace("%s", "OnElementListBegin");
  TraceList("roots", elements);
  // OnExportAbort does not empty the list, so elements left by an export that broke off are
  // dropped here and cannot enter this one's record.
  ClearCollected();
  out->OpenElement(WideString(kSnippetRootName), 1);
  CFVXExportPolicy::OnElementListBegin(out, elements);
}

void ZEBExportPolicy::OnElementListEnd(IFVXOutput* out) {
  QPtr<IZEBExportPolicyData> data = PolicyData();
  // The handler is borrowed from `data`, which therefore has to stay in scope while it is used.
  ResourceDependencyHandler* handler = data ? data->GetHandler() : nullptr;
  if (handler) {
    std::vector<IDOMElement*> written;
    // Plain pointers whose references fCollected holds; it must not be cleared until
    // WriteDependencies has returned.
    for (const QPtr<IDOMElement>& element : fCollected) written.push_back(element.get());
    // A record that could not be made is reported where it fails; the snippet stands without it.
    static_cast<void>(handler->WriteDependencies(out, written));
  }
  ClearCollected();
  // Closed after the dependencies are written, which places their record inside the root element.
  out->CloseElement(0);
  CFVXExportPolicy::OnElementListEnd(out);
  fTracer->Trace("%s", "OnElementListEnd");
}

void ZEBExportPolicy::OnElementBegin(IFVXOutput* out, IDOMElement* element) {
  fTracer->Trace("%s", "OnElementBegin");
  TraceElement(element);
  CFVXExportPolicy::OnElementBegin(out, element);
}

void ZEBExportPolicy::OnElementEnd(IFVXOutput* out, IDOMElement* element) {
  if (element) {
    // The QPtr takes over a reference rather than adding one, so the borrowed element needs its
    // own here. Without it the release in ClearCollected would drop a reference this policy does
    // not own.
    element->AddRef();
    fCollected.emplace_back(element);
    // Callers of a one-kind export read back what it wrote.
    if (QPtr<IZEBExportPolicyData> data = PolicyData(); data) data->AddUID(GetUID(element));
  }
  fTracer->Trace("%s", "OnElementEnd");
  TraceElement(element);
  CFVXExportPolicy::OnElementEnd(out, element);
}

void ZEBExportPolicy::OnBeginCollectElements(bool16 resolving, const std::vector<IDOMElement*>& roots) {
  fTracer->Trace("%s", "OnBeginCollectFragments");
  // Clearing in the writing pass as well would lose the references gathered before it, and the
  // record would miss them.
  if (CollectPass()) {
    QPtr<IZEBExportPolicyData> data = PolicyData();
    if (ResourceDependencyHandler* handler = data ? data->GetHandler() : nullptr) handler->Clear();
  }
  CFVXExportPolicy::OnBeginCollectElements(resolving, roots);
}

bool16 ZEBExportPolicy::OnEndCollectElements(IDOMElement*, const std::vector<IDOMElement*>& elements,
                                             uint32_t status) {
  fTracer->Trace("%s", "OnEndCollectElements");
  TraceList("frags", elements);
  // Read once, so that storing the status and the answer below agree on the pass.
  const bool collecting = CollectPass();
  if (collecting) {
    QPtr<IZEBExportPolicyData> data = PolicyData();
    if (ResourceDependencyHandler* handler = data ? data->GetHandler() : nullptr) handler->SetCollectStatus(status);
  }
  // False stops a collecting export before anything is written; true lets a writing one go on.
  return collecting ? kFalse : kTrue;
}

void ZEBExportPolicy::OnReferenceFound(IDOMElement* element, IDOMElement* referenced) {
  fTracer->Trace("%s", "OnReferenceFound");
  QPtr<IZEBExportPolicyData> data = PolicyData();
  // Not limited to the collecting pass: a reference found while writing is reported to the handler
  // too.
  if (ResourceDependencyHandler* handler = data ? data->GetHandler() : nullptr) {
    handler->AddDependency(element, referenced);
  }
  CFVXExportPolicy::OnReferenceFound(element, referenced);
}

ZEB_REGISTER_IMPLEMENTATION(ZEBExportPolicy, kZEBExportPolicyImpl);
