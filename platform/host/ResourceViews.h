// The host's interfaces on resources, each a view over the resource's DOM
// attributes: they keep nothing of their own.
//
// IStyleInfo (styles): the style type, from the element type, and the
// based-on style, from "basd". IResourceName (named resources): "pnam".
// IObjectStyleData (object styles): the based-on object style and the
// value the object style utilities test before a rename. IStrokeStyle marks
// stroke styles.
#ifndef PLATFORM_HOST_RESOURCEVIEWS_H_
#define PLATFORM_HOST_RESOURCEVIEWS_H_

#include <cstdint>

#include "platform/host/Unknown.h"
#include "platform/host/WideString.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IStyleInfo : public IQzUnknown {
 public:
  enum StyleType : int32_t { kCharacterStyle = 0, kParagraphStyle = 1, kTableStyle = 2 };
  virtual int32_t GetStyleType() = 0;
  // 0 when the style is based on none.
  virtual UID GetBasedOn() = 0;

 protected:
  ~IStyleInfo() = default;
};

class IResourceName : public IQzUnknown {
 public:
  // Empty for a resource without a name.
  virtual QzString GetName() = 0;

 protected:
  ~IResourceName() = default;
};

class IObjectStyleData : public IQzUnknown {
 public:
  virtual UID GetBasedOn() = 0;
  // What IObjectStyleUtils::IsFlagged is asked about this style.
  virtual int32_t GetRenameTestValue() = 0;

 protected:
  ~IObjectStyleData() = default;
};

class IStrokeStyle : public IQzUnknown {
 protected:
  ~IStrokeStyle() = default;
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_RESOURCEVIEWS_H_
