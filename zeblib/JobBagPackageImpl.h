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
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/tqs/TqString.h"
#include "zeblib/JobBagPackage.h"
#include "zeblib/PackageFactories.h"
#include "zeblib/PackageUtils.h"
#include "zeblib/URI.h"

namespace zeblib {

class PackageEnumerator;

class JobBagPackageImpl : public JobBagPackage {
 public:
  struct Node {
    vendra::tqs::TqString name;
    std::vector<std::unique_ptr<Node>> children;  // in the package's order
    // The children by HashNoCase of their names: a package may hold tens of
    // thousands of entries in one folder, and a name folded once for its
    // hash costs less than one folded at every comparison of an ordered map.
    std::unordered_multimap<size_t, Node*> index;
    Node* parent = nullptr;
    // The reader's own name of the first entry that ends here. Folders that
    // differ only in case share one node, so the path of the node is not
    // always a name the reader knows.
    vendra::tqs::TqPath entry;
    bool has_entry = false;
  };

  explicit JobBagPackageImpl(vendra::tqs::TqPath manifestPath);

  // Opens the reader on `uri` and builds the tree; LastError tells why it
  // did not open.
  Result Open(const URI& uri);

  bool IsValid() const override { return true; }
  uint32_t GetChildCount(const vendra::tqs::TqPath& path) const override;
  vendra::tqs::TqPath GetChildName(uint32_t index, const vendra::tqs::TqPath& path) const override;
  vendra::tqs::TqPath GetParentName(const vendra::tqs::TqPath& path) const override;
  bool HasChildren(const vendra::tqs::TqPath& path) const override { return GetChildCount(path) != 0; }
  bool Exists(const vendra::tqs::TqPath& path) override { return GetEntryInfo(path, nullptr).IsOk(); }
  Result GetEntryInfo(const vendra::tqs::TqPath& path, EntryInfo* info) override;
  SmartPtr<InputStream> OpenInputStream(const vendra::tqs::TqPath& path) override;
  Result BeginUpdate() override;
  SmartPtr<OutputStream> CreateOutputStream(const vendra::tqs::TqPath& path, bool compress,
                                            const EntryInfo* info) override;
  Result RemoveEntry(const vendra::tqs::TqPath& path) override;
  Result EndUpdate(bool commit) override;
  vendra::tqs::TqPath GetManifestPath() const override { return manifest_path_; }
  std::string LastError() const override { return reader_ ? reader_->LastError() : last_error_; }
  vendra::tqs::TqPath GetNameClash() const override { return name_clash_; }
  bool LeavesEntriesOut() const override { return leaves_entries_out_; }

 private:
  friend class PackageEnumerator;

  // Opens a new reader on uri_, keeping its reason when it does not open.
  Result OpenReader();
  // The first child whose name matches without regard to case, or null.
  static Node* FindChild(const Node& node, const vendra::tqs::TqString& name);
  // The node at `path`, matching names without regard to case; the empty
  // path is the root.
  const Node* FindNode(const vendra::tqs::TqPath& path) const;
  // The name under which the reader holds the entry the tree lists at
  // `path`; `path` itself when the tree lists none there.
  vendra::tqs::TqPath ReaderPath(const vendra::tqs::TqPath& path) const;
  void RebuildTree();

  std::unique_ptr<PackageReader> reader_;
  std::unique_ptr<PackageUpdater> updater_;
  URI uri_;
  vendra::tqs::TqPath manifest_path_;
  Node root_;
  std::string last_error_;  // why the last reader did not open
  vendra::tqs::TqPath name_clash_;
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
// opened; null when the package does not open, with the reason in `why`
// when given.
SmartPtr<JobBagPackageImpl> OpenJobBagPackage(const URI& uri, const vendra::tqs::TqPath& manifestPath,
                                              std::string* why = nullptr);

}  // namespace zeblib

#endif  // ZEBLIB_JOBBAGPACKAGEIMPL_H_
