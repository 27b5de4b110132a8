// A document for tests and examples: a database with its root object, its
// workspace and what every new document holds, and operations that add
// resources to it the way the host's own commands do.
//
// A new document holds the protected swatches None, Paper, Black and
// Registration; the root character style "[No character style]"; the root
// paragraph style "[No paragraph style]" and the default paragraph style
// "[Basic Paragraph]" based on it; and the root object style "[None]".
// Resources are made through the root element's CreateChildElement, so they
// get their Self and their container as any import would give them. The
// document owns its database; objects still referenced when it goes live
// on outside any database. It needs a running session.
#ifndef PLATFORM_HOST_DOCUMENT_H_
#define PLATFORM_HOST_DOCUMENT_H_

#include <memory>
#include <vector>

#include "platform/host/DOMElement.h"
#include "platform/host/DataBase.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ScriptIDs.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

namespace host {

class Document {
 public:
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  IDataBase* DataBase() const;
  UIDRef Ref(UID uid) const { return UIDRef(DataBase(), uid); }
  UIDRef RootRef() const;
  UID Workspace() const { return workspace_; }
  // The object's element with one reference; null for a UID without one.
  QPtr<IDOMElement> Element(UID uid) const;
  QPtr<IDOMElement> Root() const { return Element(RootRef().GetUID()); }

  // Each answers the new resource's UID, 0 when it could not be made.
  UID AddColor(const WideString& name, const WideString& space = WideString(u"RGB"),
               const WideString& values = WideString(u"0 0 0"));
  UID AddTint(const WideString& name, UID base, double percent);
  UID AddGradient(const WideString& name, const std::vector<UID>& stopColors);
  UID AddMixedInk(const WideString& name, const std::vector<UID>& inks);
  // `type` is kCharacterStyleElement, kParagraphStyleElement or
  // kTableStyleElement; 0 for `basedOn` bases it on none.
  UID AddStyle(ScriptID type, const WideString& name, UID basedOn = kInvalidUID,
               const DOMAttributeList& extra = {});
  UID AddObjectStyle(const WideString& name, UID basedOn = kInvalidUID, const DOMAttributeList& extra = {});
  // `cls` is kCustomStrokeStyleBoss, kBuiltInStrokeStyleBoss or kExcludedStrokeStyleBoss.
  UID AddStrokeStyle(const WideString& name, ClassID cls = kCustomStrokeStyleBoss);
  UID AddKinsokuTable(const WideString& name);
  // A linked file; `status` other than 0 marks a link the host cannot take,
  // `nameInfoError` makes its name information fail, and without `hasFile`
  // it names no file.
  UID AddLink(const WideString& path, int32_t status = 0, HostError nameInfoError = kSuccess,
              bool hasFile = true);
  // Any element of the document with its own attributes.
  UID AddResource(ScriptID type, const DOMAttributeList& attributes);

  UID Find(const WideString& self) const;
  WideString Self(UID uid) const;
  UID Swatch(const WideString& name) const { return Find(WideString(u"Color/").Append(name)); }
  UID RootStyle(ScriptID type) const;
  UID DefaultStyle(ScriptID type) const;
  UID RootObjectStyle() const;

 private:
  std::unique_ptr<MemoryDataBase> db_;
  UID workspace_ = kInvalidUID;
};

// A reference-valued attribute.
inline DOMAttribute RefAttribute(ScriptID id, UID target) { return {id, ScriptData::Object(target)}; }

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_DOCUMENT_H_
