// Script objects: what a script holds of a host object.
//
// An object that scripts can reach carries IScript (IID_ISCRIPT): its
// object type, the specifier by which a script names it, the object it
// stands for, and whether another script object means the same thing.
// IScriptLabel (IID_ISCRIPTLABEL) keeps the label a script gave it. One
// implementation serves both: CScript, for an object that stands for
// itself, whose identity is the object's (every DOM element's object is
// one, typed by its element); or CProxyScript, for a script object
// standing in for something that is reached some other way, so that it has
// no object of its own to give until a module says which.
#ifndef PLATFORM_HOST_SCRIPT_H_
#define PLATFORM_HOST_SCRIPT_H_

#include "platform/host/ScriptData.h"
#include "platform/host/Types.h"
#include "platform/host/Unknown.h"
#include "platform/host/WideString.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

// Specifier forms.
constexpr ScriptID kFormName = FourCC("name");

// How a script names an object: its type, the form and the value.
struct ScriptSpecifier {
  ScriptID objectType = 0;
  ScriptID form = 0;
  ScriptData data;
};

class IScript : public IQzUnknown {
 public:
  virtual ScriptID GetObjectType() = 0;
  // 0, with `out` filled, when the object can be named.
  virtual HostError GetSpecifierData(ScriptSpecifier& out) = 0;
  // The object the script object stands for, as iid, with one reference.
  virtual IQzUnknown* QueryObject(InterfaceID iid) = 0;
  virtual bool16 IsEqual(IScript* other) = 0;

 protected:
  ~IScript() = default;
};

class IScriptLabel : public IQzUnknown {
 public:
  virtual WideString GetLabel() = 0;
  virtual void SetLabel(const WideString& label) = 0;

 protected:
  ~IScriptLabel() = default;
};

class CScript : public CQzUnknown<IScript>, public IScriptLabel {
 public:
  explicit CScript(IQzUnknown* boss) : CQzUnknown<IScript>(boss) {}

  // Both interfaces lead to the one object.
  IQzUnknown* QueryInterface(InterfaceID iid) override { return fBoss->QueryInterface(iid); }
  void AddRef() override { fBoss->AddRef(); }
  void Release() override { fBoss->Release(); }
  IQzUnknown* InterfaceFor(InterfaceID iid) override;

  // No type and no name of its own.
  ScriptID GetObjectType() override { return 0; }
  HostError GetSpecifierData(ScriptSpecifier&) override { return kFailure; }
  // Its own object.
  IQzUnknown* QueryObject(InterfaceID iid) override { return fBoss->QueryInterface(iid); }
  // The same object.
  bool16 IsEqual(IScript* other) override;

  WideString GetLabel() override { return fLabel; }
  void SetLabel(const WideString& label) override { fLabel = label; }

 private:
  WideString fLabel;
};

class CProxyScript : public CScript {
 public:
  explicit CProxyScript(IQzUnknown* boss) : CScript(boss) {}
  IQzUnknown* QueryObject(InterfaceID) override { return nullptr; }
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_SCRIPT_H_
