// The classes of documents and their resources, the utilities and commands
// they come with, and the FVX service on the session.
#include "platform/host/DocumentParts.h"
#include "platform/host/FVXImportParts.h"
#include "platform/host/HostIDs.h"
#include "platform/host/HostParts.h"
#include "platform/host/ObjectModel.h"

namespace host {
namespace {

constexpr InterfaceImplementation kElement{IID_IDOMELEMENT, kDOMElementImpl};
constexpr InterfaceImplementation kName{IID_IRESOURCENAME, kResourceNameImpl};

void DeclareDocumentClasses() {
  DeclareClass({kDocumentBoss, true,
                {kElement,
                 {IID_IDOCUMENT, kDocumentImpl},
                 {IID_IDATALINKLIST, kDataLinkListImpl},
                 {IID_ILINKMANAGER, kLinkManagerImpl},
                 {IID_IREFERENCEINDEX, kReferenceIndexImpl}}});
  DeclareClass({kDocWorkspaceBoss, true,
                {{IID_IWORKSPACE, kWorkspaceImpl},
                 {IID_IPARASTYLEGROUP, kParaStyleGroupImpl},
                 {IID_ICHARSTYLEGROUP, kCharStyleGroupImpl},
                 {IID_IOBJECTSTYLEGROUP, kObjectStyleGroupImpl},
                 {IID_ISTROKESTYLEGROUP, kStrokeStyleGroupImpl},
                 {IID_ISWATCHLIST, kSwatchListImpl}}});
  for (ClassID swatch : {kColorSwatchBoss, kTintSwatchBoss, kGradientSwatchBoss, kMixedInkSwatchBoss}) {
    DeclareClass({swatch, true, {kElement, kName}});
  }
  DeclareClass({kGradientStopBoss, true, {kElement}});
  DeclareClass({kStyleBoss, true, {kElement, kName, {IID_ISTYLEINFO, kStyleInfoImpl}}});
  DeclareClass({kObjectStyleBoss, true, {kElement, kName, {IID_IOBJECTSTYLEDATA, kObjectStyleDataImpl}}});
  const InterfaceImplementation stroke{IID_ISTROKESTYLE, kStrokeStyleImpl};
  DeclareClass({kCustomStrokeStyleBoss, true, {kElement, kName, stroke}});
  DeclareClass({kExcludedStrokeStyleBoss, true, {kElement, kName, stroke}});
  // Built-in stroke styles are providers of the service that excludes them
  // from a document's own resources.
  DeclareClass({kBuiltInStrokeStyleBoss, true, {kElement, kName, stroke}, {kBuiltInStrokeStyleService}});
  DeclareClass({kKinsokuTableBoss, true, {kElement}});
  DeclareClass({kInkBoss, true, {kElement, kName}});
  DeclareClass({kDataLinkBoss, true, {{IID_IDATALINK, kDataLinkImpl}}});
}

void DeclareServiceClasses() {
  DeclareClass({kUtilsBoss, false,
                {{IID_ISWATCHUTILS, kSwatchUtilsImpl},
                 {IID_ISWATCHINDEX, kSwatchIndexImpl},
                 {IID_ISWATCHDELETEUTILS, kSwatchDeleteUtilsImpl},
                 {IID_ISTROKESTYLEUTILS, kStrokeStyleUtilsImpl},
                 {IID_IOBJECTSTYLEUTILS, kObjectStyleUtilsImpl}}});
  const InterfaceImplementation command{IID_ICOMMAND, kDeleteResourceCmdImpl};
  const InterfaceImplementation uidData{IID_IUIDDATA, kUIDDataImpl};
  DeclareClass({kDeleteParaStyleCmdBoss, false, {command, uidData}});
  DeclareClass({kDeleteCharStyleCmdBoss, false, {command, uidData}});
  DeclareClass({kDeleteObjectStyleCmdBoss, false, {command, uidData}});
  DeclareClass({kBareDeleteObjectStyleCmdBoss, false, {command}});
  DeclareClass({kSessionBoss, true,
                {{IID_ISERVICEREGISTRY, kServiceRegistryImpl}, {IID_IFVXSERVICE, kFVXServiceImpl}}});
  DeclareClass({kDefaultFVXExportPolicyBoss, false, {{IID_IFVXEXPORTPOLICY, kDefaultFVXExportPolicyImpl}}});
  const InterfaceImplementation scratch{IID_ISCRATCHSTREAM, kScratchStreamImpl};
  DeclareClass({kScratchStreamBoss, false, {scratch, {IID_IQZSTREAM, kScratchStreamImpl}}});
  DeclareClass({kFVXImportContextBoss, false, {{IID_IFVXIMPORTCONTEXT, kFVXImportContextImpl}}});
}

}  // namespace

void RegisterDocumentParts() {
  RegisterDOMParts();
  RegisterWorkspaceParts();
  RegisterResourceViewParts();
  RegisterResourceUtilsParts();
  RegisterCommandParts();
  RegisterServiceRegistryParts();
  RegisterDataLinkParts();
  RegisterFVXParts();
  RegisterHostDataParts();
  RegisterReferenceIndexParts();
  RegisterLinkParts();
  ResetFileTypes();
  ResetStringTable();
  DeclareDocumentClasses();
  DeclareServiceClasses();
  RegisterFVXImportParts();
}

}  // namespace host
