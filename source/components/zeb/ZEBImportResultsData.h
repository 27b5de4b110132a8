// ZEBImportResultsData: IZEBImportResultsData on the import policy bosses.
// It starts empty and lives as long as its policy.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBIMPORTRESULTSDATA_H_
#define SOURCE_COMPONENTS_ZEB_ZEBIMPORTRESULTSDATA_H_

#include "source/components/zeb/IZEBImportResultsData.h"

class ZEBImportResultsData final : public CQzUnknown<IZEBImportResultsData> {
 public:
  explicit ZEBImportResultsData(IQzUnknown* boss) : CQzUnknown<IZEBImportResultsData>(boss) {}

  void SetImportedItems(const UIDList& items) override { fImportedItems = items; }
  void GetImportedItems(UIDList& out) override { CopyOut(fImportedItems, out); }
  void SetNewItems(const UIDList& items) override { fNewItems = items; }
  void GetNewItems(UIDList& out) override { CopyOut(fNewItems, out); }
  void SetNames(const FVXImportNames& names) override { fNames = names; }
  void GetNames(FVXImportNames& out) override { CopyOut(fNames, out); }
  void SetSelfIDs(const SelfIDList& records) override { fSelfIDs = records; }
  void GetSelfIDs(SelfIDList& out) override { CopyOut(fSelfIDs, out); }
  void SetSecondarySelfIDs(const SelfIDList& records) override { fSecondarySelfIDs = records; }
  void GetSecondarySelfIDs(SelfIDList& out) override { CopyOut(fSecondarySelfIDs, out); }
  void Clear() override;

 private:
  template <class T>
  static void CopyOut(const T& member, T& out) {
    if (&member != &out) out = member;
  }

  UIDList fImportedItems;
  UIDList fNewItems;
  FVXImportNames fNames;
  SelfIDList fSelfIDs;
  SelfIDList fSecondarySelfIDs;
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBIMPORTRESULTSDATA_H_
