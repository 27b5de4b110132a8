// Open actions: what a job bag asks the host to do when it is opened.
//
// An open action is a verb with an ordered list of named text parameters.
// The Const* interfaces are the read-only views; OpenAction and OpenActionData
// add the setters. Objects are reference-counted and shared: a job bag hands
// out the very objects it holds, so a change made through one is seen by the
// job bag at once (and written with its next save).
//
// Parameter names become XML attribute names in the manifest, so only XML
// names are stored (IsValidParameterName).
#ifndef ZEBLIB_OPENACTION_H_
#define ZEBLIB_OPENACTION_H_

#include <cstdint>

#include "platform/tqs/TqString.h"
#include "zeblib/RefCountedObject.h"
#include "zeblib/SmartPtr.h"

namespace zeblib {

class OpenActionData;

class ConstOpenActionData : public RefCountedObject {
 public:
  virtual bool IsEmpty() const = 0;
  virtual bool HasParameter(const vendra::tqs::TqString& name) const = 0;
  // False, and *value untouched, when no parameter has the name.
  virtual bool GetParameter(const vendra::tqs::TqString& name, vendra::tqs::TqString* value) const = 0;
  virtual uint32_t GetParameterCount() const = 0;
  // False for an index past the end.
  virtual bool GetParameterAt(uint32_t index, vendra::tqs::TqString* name, vendra::tqs::TqString* value) const = 0;
};

class OpenActionData : public ConstOpenActionData {
 public:
  // Replaces the value of an existing name in place, or appends the pair.
  // False only for a name that is not an XML name (IsValidParameterName).
  virtual bool SetParameter(const vendra::tqs::TqString& name, const vendra::tqs::TqString& value) = 0;
  // False when no parameter has the name.
  virtual bool RemoveParameter(const vendra::tqs::TqString& name) = 0;
  virtual void ClearParameters() = 0;
};

class ConstOpenAction : public RefCountedObject {
 public:
  virtual vendra::tqs::TqString GetVerb() const = 0;
  // May be null: an action without parameters.
  virtual SmartPtr<OpenActionData> GetData() const = 0;
};

class OpenAction : public ConstOpenAction {
 public:
  virtual void SetVerb(const vendra::tqs::TqString& verb) = 0;
  virtual void SetData(const SmartPtr<OpenActionData>& data) = 0;
};

// An XML name without a colon (letters, digits, "-", "_", "."; not starting
// with a digit, "-" or "."), and not "xmlns".
bool IsValidParameterName(const vendra::tqs::TqString& name);

// True when every parameter name of the action's data passes
// IsValidParameterName (an action without data passes). False for null.
bool HasValidParameterNames(const OpenAction* action);

}  // namespace zeblib

#endif  // ZEBLIB_OPENACTION_H_
