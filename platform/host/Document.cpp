/*
 * Builds a document in its own in-memory database and offers short ways to fill and query it. The
 * constructor makes the root and the workspace, then the built-in swatches and styles. Most Add
 * methods turn their arguments into an attribute list for AddResource, which has the root element
 * create the child; they answer the new UID, or kInvalidUID on failure. Root and default styles
 * are looked up in the workspace's containers.
 */
#include "platform/host/Document.h"

#include "platform/host/DataLinks.h"
#include "platform/host/DocumentParts.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/Workspace.h"

namespace host {
namespace {

DOMAttribute Text(ScriptID id, const WideString& text) { return {id, ScriptData::String(text)}; }

// Whatever is not a character style counts as a paragraph style, so callers must pass one of these
// two types.
InterfaceID GroupOf(ScriptID type) {
  return type == kCharacterStyleElement ? IID_ICHARSTYLEGROUP : IID_IPARASTYLEGROUP;
}

}  // namespace

Document::Document() : db_(std::make_unique<MemoryDataBase>()) {
  IDataBase* db = db_.get();
  // The root must take the first UID, because GetRootUID answers 1 for every database.
  const UID root = db->NewUID(kDocumentBoss);
  workspace_ = db->NewUID(kDocWorkspaceBoss);
  InitElement(db, root, kDocumentElement);
  SetDocumentWorkspace(db, workspace_);
  for (const char16_t* name : {u"None", u"Paper", u"Black", u"Registration"}) {
    // The name is compared as a u16string, since == on the bare pointers would compare addresses.
    // Only Black gets 0 0 0 100; the other three, Registration included, get 0 0 0 0.
    const UID swatch = AddColor(WideString(name), WideString(u"CMYK"),
                                WideString(std::u16string(name) == u"Black" ? u"0 0 0 100" : u"0 0 0 0"));
    QPtr<IQzUnknown> element(db->Instantiate(swatch, IID_IDOMELEMENT));
    SetElementFlags(element.get(), kElementProtected);
  }
  AddStyle(kCharacterStyleElement, WideString(u"[No character style]"));
  // Made before [Basic Paragraph], which needs this UID as the style it is based on.
  const UID paragraphRoot = AddStyle(kParagraphStyleElement, WideString(u"[No paragraph style]"));
  const UID basic = AddStyle(kParagraphStyleElement, WideString(u"[Basic Paragraph]"), paragraphRoot);
  QPtr<IStyleGroupManager> paragraphs(static_cast<IStyleGroupManager*>(QueryWorkspaceContainer(db, IID_IPARASTYLEGROUP)));
  if (paragraphs) paragraphs->SetDefaultStyleUID(basic);
  // RootObjectStyle takes index 0 of the group, so this style is made before any other object
  // style.
  AddObjectStyle(WideString(u"[None]"));
}

// Objects still referenced are detached and live on, but a UIDRef into this document must not be
// used afterwards: it holds a plain pointer to the database.
Document::~Document() = default;

IDataBase* Document::DataBase() const { return db_.get(); }

UIDRef Document::RootRef() const { return UIDRef(db_.get(), kDocumentRootUID); }

QPtr<IDOMElement> Document::Element(UID uid) const {
  return QPtr<IDOMElement>(static_cast<IDOMElement*>(db_->Instantiate(uid, IID_IDOMELEMENT)));
}

UID Document::AddResource(ScriptID type, const DOMAttributeList& attributes) {
  QPtr<IDOMElement> root = Root();
  if (!root) return kInvalidUID;
  QPtr<IDOMElement> created(root->CreateChildElement(type, attributes));
  return created ? ::GetUID(created.get()) : kInvalidUID;
}

UID Document::AddColor(const WideString& name, const WideString& space, const WideString& values) {
  return AddResource(kColorElement, {Text(kNameAttribute, name), Text(kColorSpaceAttribute, space),
                                     Text(kColorValueAttribute, values)});
}

UID Document::AddTint(const WideString& name, UID base, double percent) {
  return AddResource(kTintElement, {Text(kNameAttribute, name), RefAttribute(kBaseColorAttribute, base),
                                    {kTintValueAttribute, ScriptData::Real(percent)}});
}

UID Document::AddGradient(const WideString& name, const std::vector<UID>& stopColors) {
  const UID gradient = AddResource(kGradientElement, {Text(kNameAttribute, name)});
  // A failed AddResource gives kInvalidUID, which has no element, so the one test below covers
  // both failures.
  QPtr<IDOMElement> element = Element(gradient);
  if (!element) return kInvalidUID;
  for (size_t i = 0; i < stopColors.size(); ++i) {
    // Spreads the stops evenly from 0 to 100: three colors land at 0, 50 and 100. A single color
    // goes to 0, which also avoids dividing by zero.
    const double location = stopColors.size() > 1 ? 100.0 * static_cast<double>(i) / static_cast<double>(stopColors.size() - 1) : 0;
    QPtr<IDOMElement> stop(element->CreateChildElement(
        kGradientStopElement,
        {RefAttribute(kStopColorAttribute, stopColors[i]), {kStopLocationAttribute, ScriptData::Real(location)}}));
    if (!stop) return kInvalidUID;
  }
  return gradient;
}

UID Document::AddMixedInk(const WideString& name, const std::vector<UID>& inks) {
  std::vector<ScriptData> references;
  for (UID ink : inks) references.push_back(ScriptData::Object(ink));
  return AddResource(kMixedInkElement,
                     {Text(kNameAttribute, name), {kMixedInksAttribute, ScriptData::List(std::move(references))}});
}

UID Document::AddStyle(ScriptID type, const WideString& name, UID basedOn, const DOMAttributeList& extra) {
  DOMAttributeList attributes{Text(kNameAttribute, name)};
  // Without a base the attribute is left out, not set to an invalid reference.
  if (basedOn != kInvalidUID) attributes.push_back(RefAttribute(kBasedOnAttribute, basedOn));
  attributes.insert(attributes.end(), extra.begin(), extra.end());
  return AddResource(type, attributes);
}

UID Document::AddObjectStyle(const WideString& name, UID basedOn, const DOMAttributeList& extra) {
  DOMAttributeList attributes{Text(kNameAttribute, name)};
  if (basedOn != kInvalidUID) attributes.push_back(RefAttribute(kBasedOnAttribute, basedOn));
  attributes.insert(attributes.end(), extra.begin(), extra.end());
  return AddResource(kObjectStyleElement, attributes);
}

UID Document::AddStrokeStyle(const WideString& name, ClassID cls) {
  // Does not use AddResource, because the caller chooses the class of the object and
  // CreateChildElement is given only the element type.
  return CreateElementObject(db_.get(), kDocumentRootUID, kStrokeStyleElement, cls,
                             {Text(kNameAttribute, name), {kStrokeWeightAttribute, ScriptData::Real(1)}});
}

UID Document::AddKinsokuTable(const WideString& name) {
  return AddResource(kKinsokuTableElement, {Text(kNameAttribute, name)});
}

UID Document::AddLink(const WideString& path, int32_t status, HostError nameInfoError, bool hasFile) {
  const UID link = db_->NewUID(kDataLinkBoss);
  QPtr<IDataLink> data(static_cast<IDataLink*>(db_->Instantiate(link, IID_IDATALINK)));
  QPtr<IDataLinkList> list(static_cast<IDataLinkList*>(db_->Instantiate(kDocumentRootUID, IID_IDATALINKLIST)));
  // Both interfaces are checked before either object is changed, and the link is filled in before
  // the list names it.
  if (!data || !list) return kInvalidUID;
  data->SetLink(path, hasFile, status, nameInfoError);
  list->AddLink(link);
  return link;
}

UID Document::Find(const WideString& self) const { return FindBySelf(db_.get(), self); }

WideString Document::Self(UID uid) const {
  QPtr<IDOMElement> element = Element(uid);
  return GetSelf(element.get());
}

UID Document::RootStyle(ScriptID type) const {
  QPtr<IStyleGroupManager> group(static_cast<IStyleGroupManager*>(QueryWorkspaceContainer(db_.get(), GroupOf(type))));
  return group ? group->GetRootStyleUID() : kInvalidUID;
}

UID Document::DefaultStyle(ScriptID type) const {
  // For paragraph styles this is [Basic Paragraph], set by the constructor, until another default
  // is chosen.
  QPtr<IStyleGroupManager> group(static_cast<IStyleGroupManager*>(QueryWorkspaceContainer(db_.get(), GroupOf(type))));
  return group ? group->GetDefaultStyleUID() : kInvalidUID;
}

UID Document::RootObjectStyle() const {
  QPtr<IObjectStyleGroup> group(static_cast<IObjectStyleGroup*>(QueryWorkspaceContainer(db_.get(), IID_IOBJECTSTYLEGROUP)));
  return group ? group->GetNthUID(0) : kInvalidUID;
}

}  // namespace host
