// The swatch utilities, the swatch index and the swatch delete operation,
// all on the utilities object.
//
// A swatch depends on the swatches its reference attributes, and those of
// its gradient stops, point at. Protected swatches (None, Paper, Black and
// Registration in every new document) are listed and indexed like the
// others but may be neither renamed nor changed.
#ifndef PLATFORM_HOST_SWATCHUTILS_H_
#define PLATFORM_HOST_SWATCHUTILS_H_

#include <cstdint>

#include "platform/host/DataBase.h"
#include "platform/host/Unknown.h"
#include "platform/host/Workspace.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class ISwatchUtils : public IQzUnknown {
 public:
  // The document's swatch list with one reference; null for a database
  // that is no document.
  virtual ISwatchList* QuerySwatchList(IDataBase* db) = 0;
  // Fills `out`, on the swatch's database, with the swatches it depends on,
  // each once, in the order of its attributes.
  virtual void GetDependents(const UIDRef& swatch, UIDList& out) = 0;
  virtual bool16 IsProtected(const UIDRef& swatch) = 0;

 protected:
  ~ISwatchUtils() = default;
};

class ISwatchIndex : public IQzUnknown {
 public:
  // The swatch's position in the document's index; negative when absent.
  virtual int32_t Location(IDataBase* db, UID swatch) = 0;

 protected:
  ~ISwatchIndex() = default;
};

class ISwatchDeleteUtils : public IQzUnknown {
 public:
  // Deletes the swatches of `swatches` from `list`'s document; references
  // to them then name the None swatch. The three operands say how the user
  // was asked; the host needs none of them. Protected swatches are refused.
  virtual HostError DeleteSwatches(ISwatchList* list, const UIDList& swatches, int32_t replaceMode,
                                   int32_t showDialog, int32_t flags) = 0;

 protected:
  ~ISwatchDeleteUtils() = default;
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_SWATCHUTILS_H_
