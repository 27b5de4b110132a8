// The results of one resource import (IID_IZEBIMPORTRESULTSDATA, on every
// import policy boss): the resources that matched or were created, the ones
// created, and the names the import reported, which the resource import
// reads back after each snippet and hands on to the next.
//
// Setters copy their argument; getters copy into theirs, and do nothing
// when handed the very member they would copy.
#ifndef SOURCE_COMPONENTS_ZEB_IZEBIMPORTRESULTSDATA_H_
#define SOURCE_COMPONENTS_ZEB_IZEBIMPORTRESULTSDATA_H_

#include <vector>

#include "platform/host/DataBase.h"
#include "platform/host/FVXImport.h"
#include "platform/host/Unknown.h"
#include "platform/host/WideString.h"

class IZEBImportResultsData : public IQzUnknown {
 public:
  // An element created under an incoming name: its Self there and its UID.
  struct SelfIDRecord {
    WideString selfID;
    UID uid = kInvalidUID;

    bool operator==(const SelfIDRecord& other) const = default;
  };
  using SelfIDList = std::vector<SelfIDRecord>;

  virtual void SetImportedItems(const UIDList& items) = 0;
  virtual void GetImportedItems(UIDList& out) = 0;
  virtual void SetNewItems(const UIDList& items) = 0;
  virtual void GetNewItems(UIDList& out) = 0;
  virtual void SetNames(const FVXImportNames& names) = 0;
  virtual void GetNames(FVXImportNames& out) = 0;
  virtual void SetSelfIDs(const SelfIDList& records) = 0;
  virtual void GetSelfIDs(SelfIDList& out) = 0;
  // Kept for whoever sets them; nothing in the plug-in does.
  virtual void SetSecondarySelfIDs(const SelfIDList& records) = 0;
  virtual void GetSecondarySelfIDs(SelfIDList& out) = 0;
  virtual void Clear() = 0;

 protected:
  ~IZEBImportResultsData() = default;
};

#endif  // SOURCE_COMPONENTS_ZEB_IZEBIMPORTRESULTSDATA_H_
