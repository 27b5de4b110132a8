// JobBagPackageImpl: the job-bag package over a package reader, with the tree
// of entry names and the update transaction (JobBagPackage.h).
//
// The package owns its reader, and its updater during an update. The tree is
// rebuilt from the reader at Open and after each committed update. After a
// failed commit there is no usable reader: every query then answers
// "missing", and no update can begin.
//
// The form is fixed by a traits type: folders through the folder reader,
// single files through the UCF reader (which gives no updater).
#ifndef ZEBLIB_JOBBAGPACKAGEIMPL_H_
#define ZEBLIB_JOBBAGPACKAGEIMPL_H_

#include <map>
#include <memory>
#include <vector>

#include "platform/tqs/TqString.h"
#include "zeblib/JobBagPackage.h"
#include "zeblib/PackageFactories.h"
#include "zeblib/PackageUtils.h"
#include "zeblib/URI.h"

namespace zeblib {

using vendra::tqs::TqString;

class PackageEnumerator;

class JobBagPackageImpl : public JobBagPackage {
 public:
  struct NameLessNoCase {
    bool operator()(const TqString& a, const TqString& b) const { return CompareNoCase(a, b) < 0; }
  };
  struct Node {
    TqString name;
    std::vector<std::unique_ptr<Node>> children;  // in the package's order
    // The children by name without regard to case: a package may hold tens
    // of thousands of entries in one folder.
    std::map<TqString, Node*, NameLessNoCase> index;
    Node* parent = nullptr;
  };

  explicit JobBagPackageImpl(TqPath manifestPath);

  // Opens the reader on `uri` and builds the tree.
  Result Open(const URI& uri);

  bool IsValid() const override { return true; }
  uint32_t GetChildCount(const TqPath& path) const override;
  TqPath GetChildName(uint32_t index, const TqPath& path) const override;
  TqPath GetParentName(const TqPath& path) const override;
  bool HasChildren(const TqPath& path) const override { return GetChildCount(path) != 0; }
  bool Exists(const TqPath& path) override { return GetEntryInfo(path, nullptr).IsOk(); }
  Result GetEntryInfo(const TqPath& path, EntryInfo* info) override;
  SmartPtr<InputStream> OpenInputStream(const TqPath& path) override;
  Result BeginUpdate() override;
  SmartPtr<OutputStream> CreateOutputStream(const TqPath& path, bool compress,
                                            const EntryInfo* info) override;
  Result RemoveEntry(const TqPath& path) override;
  Result EndUpdate(bool commit) override;
  TqPath GetManifestPath() const override { return manifest_path_; }
  TqPath GetNameClash() const override { return name_clash_; }
  bool LeavesEntriesOut() const override { return leaves_entries_out_; }

 private:
  friend class PackageEnumerator;

  // The first child whose name matches without regard to case, or null.
  static Node* FindChild(const Node& node, const TqString& name);
  // The node at `path`, matching names without regard to case; the empty
  // path is the root.
  const Node* FindNode(const TqPath& path) const;
  void RebuildTree();

  std::unique_ptr<PackageReader> reader_;
  std::unique_ptr<PackageUpdater> updater_;
  URI uri_;
  TqPath manifest_path_;
  Node root_;
  TqPath name_clash_;
  bool leaves_entries_out_ = false;
};

template <class Traits>
class ConcreteJobBagPackageImpl : public JobBagPackageImpl {
 public:
  using JobBagPackageImpl::JobBagPackageImpl;

  bool IsUcf() const override { return Traits::IsUcf(); }
  PackageReader* CreateReader() const override { return Traits::CreateReader(); }
};

struct DirectoryPackageTraits {
  static bool IsUcf() { return false; }
  static PackageReader* CreateReader() { return CreateDirectoryPackageReader(); }
};

struct UcfPackageTraits {
  static bool IsUcf() { return true; }
  static PackageReader* CreateReader() { return CreateUcfPackageReader(); }
};

// The folder form when `uri` names an existing folder, else the UCF form,
// opened; null when the package does not open.
SmartPtr<JobBagPackageImpl> OpenJobBagPackage(const URI& uri, const TqPath& manifestPath);

}  // namespace zeblib

#endif  // ZEBLIB_JOBBAGPACKAGEIMPL_H_
