// Shared pieces of the resource import tests: a document fixture with the
// plug-in loaded, the import policy bosses, and snippets run through the
// host's FVX import with one of them.
#ifndef TESTS_SOURCE_ZEB_ZEBIMPORTTESTSUPPORT_H_
#define TESTS_SOURCE_ZEB_ZEBIMPORTTESTSUPPORT_H_

#include <string>

#include "platform/host/FVXImport.h"
#include "platform/host/FVXService.h"
#include "platform/host/StreamUtil.h"
#include "source/components/zeb/IZEBImportResultsData.h"
#include "tests/source/zeb/ZEBResourceTest.h"

namespace zebtest {

// A snippet as the resource export writes one, around `body`.
inline std::string ResourceSnippet(const std::string& body, const std::string& type = "DocumentResource") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?fvx SnippetType=\"" + type + "\"?>\n<SnippetRoot>\n" +
         body + "</SnippetRoot>\n";
}

class ZEBImportTest : public testsupport::ZEBResourceTest {
 protected:
  static host::QPtr<IFVXImportPolicy> Policy(ClassID cls) {
    return host::QPtr<IFVXImportPolicy>(static_cast<IFVXImportPolicy*>(CreateObject(cls, IID_IFVXIMPORTPOLICY)));
  }
  static host::QPtr<IZEBImportResultsData> Results(IQzUnknown* policy) {
    return host::QPtr<IZEBImportResultsData>(policy, IID_IZEBIMPORTRESULTSDATA);
  }

  // Prepares the markup and imports it into the document with `policy`.
  HostError ImportWith(IFVXImportPolicy* policy, const std::string& markup) {
    host::QPtr<IFVXService> fvx = host::QueryFVXService();
    host::QPtr<IQzStream> stream(host::CreateMemoryStreamRead(markup));
    host::QPtr<IFVXImportContext> context(
        static_cast<IFVXImportContext*>(CreateObject(kFVXImportContextBoss, IID_IFVXIMPORTCONTEXT)));
    if (const HostError prepared = fvx->Prepare(stream.get(), context.get()); prepared != kSuccess) return prepared;
    host::QPtr<IDOMElement> root = doc().Root();
    return fvx->Import(root.get(), policy, stream.get(), 0, 0, 0);
  }

  // The attribute of the document's element with that Self; empty when either is missing.
  ScriptData Attribute(const WideString& self, ScriptID id) {
    ScriptData value;
    host::QPtr<IDOMElement> element = doc().Element(doc().Find(self));
    if (element) element->GetAttribute(id, value);
    return value;
  }
  size_t ResourceCount() {
    host::QPtr<IDOMElement> root = doc().Root();
    return root->GetChildren().size();
  }
};

}  // namespace zebtest

#endif  // TESTS_SOURCE_ZEB_ZEBIMPORTTESTSUPPORT_H_
