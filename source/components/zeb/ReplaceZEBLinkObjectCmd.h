// ReplaceZEBLinkObjectCmd: the command that brings a resource file's link
// objects in line with an import of the file, so that the change takes part
// in undo. Its boss carries the data it acts on, which the caller fills:
// the imported items that matched resources already there (existing-UID
// list data), those the import created (new-UID list data), and the link
// resource of the file (UID data).
//
// For each import link of the resource it deletes the resources that the
// link object stood for and that the import did not bring, unless
// something else still uses them (IZEBLinkUtils::DeleteUnusedResources).
// The link objects' data is left as it is. Missing data, or a list without
// a database, ends the command with error 1.
#ifndef SOURCE_COMPONENTS_ZEB_REPLACEZEBLINKOBJECTCMD_H_
#define SOURCE_COMPONENTS_ZEB_REPLACEZEBLINKOBJECTCMD_H_

#include "platform/host/Commands.h"

class ReplaceZEBLinkObjectCmd final : public Command {
 public:
  explicit ReplaceZEBLinkObjectCmd(IQzUnknown* boss) : Command(boss) {}
  ~ReplaceZEBLinkObjectCmd() override;

  int32_t Reserved1() override { return 0; }
  void Execute() override;
  void Reserved2() override {}
  // "kReplaceZEBLinkObject", owned by the caller.
  QzString* CreateName() override;
  // The database of the existing-UID list, when it has one.
  void SetUpTarget() override;
};

#endif  // SOURCE_COMPONENTS_ZEB_REPLACEZEBLINKOBJECTCMD_H_
