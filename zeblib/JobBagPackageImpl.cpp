/*
 * Keeps a case-insensitive tree of a package's entry names beside the reader that serves their
 * data, and passes changes to an updater. Opening a URI creates the reader, then lists the package
 * into the tree; name queries walk that tree, while reads first translate the path to the stored
 * entry name. An update exists exactly while the updater is held, and changes reach the tree only
 * when a successful commit reopens the reader and lists the package again.
 */
#include "zeblib/JobBagPackageImpl.h"

#include <exception>
#include <utility>

#include "platform/tqs/TqFile.h"
#include "zeblib/PackageEnumerator.h"
#include "zeblib/PackageUtils.h"

namespace zeblib {

using vendra::tqs::TqPath;
using vendra::tqs::TqString;

JobBagPackageImpl::JobBagPackageImpl(TqPath manifestPath)
    : manifest_path_(std::move(manifestPath)) {
  // GetParentName hands this name out for a top-level entry. FindNode starts below the root, so
  // the name is no part of a lookup path.
  root_.name = TqString("root");
}

Result JobBagPackageImpl::Open(const URI& uri) {
  // The new URI must be in place before OpenReader, which reads it from the member; a failure puts
  // the old one back.
  URI previous = std::exchange(uri_, uri);
  if (Result result = OpenReader(); result.Failed()) {
    uri_ = previous;
    return result;
  }
  RebuildTree();
  return kResultOk;
}

Result JobBagPackageImpl::OpenReader() {
  last_error_.clear();
  reader_.reset(CreateReader());
  if (!reader_) return kResultFailed;
  if (Result result = reader_->Open(uri_); result.Failed()) {
    // The text is copied out before the reader that holds it is destroyed.
    last_error_ = reader_->LastError();
    reader_.reset();
    return result;
  }
  return kResultOk;
}

void JobBagPackageImpl::RebuildTree() {
  root_.children.clear();
  root_.index.clear();
  name_clash_ = TqPath();
  leaves_entries_out_ = false;
  if (!reader_) return;
  PackageEnumerator enumerator(*this);
  try {
    reader_->Enumerate(enumerator);
  } catch (const std::exception&) {
    // A package that cannot be listed to the end shows what was listed.
  }
}

// The hash only narrows the search: different names may share one, so each candidate is compared
// as well. HashNoCase must give equal hashes to names that CompareNoCase treats as equal, or a
// lookup would miss them.
JobBagPackageImpl::Node* JobBagPackageImpl::FindChild(const Node& node, const TqString& name) {
  auto [first, last] = node.index.equal_range(HashNoCase(name));
  for (auto it = first; it != last; ++it) {
    if (CompareNoCase(it->second->name, name) == 0) return it->second;
  }
  return nullptr;
}

const JobBagPackageImpl::Node* JobBagPackageImpl::FindNode(const TqPath& path) const {
  // An empty path skips the loop and yields the root.
  const Node* node = &root_;
  for (const vendra::tqs::TqPathComponent& component : path) {
    node = FindChild(*node, component.Get());
    if (node == nullptr) return nullptr;
  }
  return node;
}

uint32_t JobBagPackageImpl::GetChildCount(const TqPath& path) const {
  const Node* node = FindNode(path);
  return node ? static_cast<uint32_t>(node->children.size()) : 0;
}

TqPath JobBagPackageImpl::GetChildName(uint32_t index, const TqPath& path) const {
  const Node* node = FindNode(path);
  if (node == nullptr || index >= node->children.size()) return TqPath();
  return TqPath(vendra::tqs::TqPathComponent(node->children[index]->name));
}

TqPath JobBagPackageImpl::GetParentName(const TqPath& path) const {
  const Node* node = FindNode(path);
  if (node == nullptr || node->parent == nullptr) return TqPath();
  return TqPath(vendra::tqs::TqPathComponent(node->parent->name));
}

// Gives the reader the entry's stored spelling, so a request for "A.TXT" reads an entry listed as
// "a.txt". A path without an entry in the tree passes through unchanged, leaving the answer to the
// reader.
TqPath JobBagPackageImpl::ReaderPath(const TqPath& path) const {
  const Node* node = FindNode(path);
  return node != nullptr && node->has_entry ? node->entry : path;
}

Result JobBagPackageImpl::GetEntryInfo(const TqPath& path, EntryInfo* info) {
  return reader_ ? reader_->GetEntryInfo(ReaderPath(path), info) : kResultEntryNotFound;
}

SmartPtr<InputStream> JobBagPackageImpl::OpenInputStream(const TqPath& path) {
  return reader_ ? reader_->OpenInputStream(ReaderPath(path)) : nullptr;
}

Result JobBagPackageImpl::BeginUpdate() {
  if (updater_) return kResultAlreadyUpdating;
  if (reader_) updater_.reset(reader_->CreateUpdater());
  return updater_ ? kResultOk : kResultFailed;
}

SmartPtr<OutputStream> JobBagPackageImpl::CreateOutputStream(const TqPath& path, bool compress,
                                                             const EntryInfo* info) {
  // The path goes to the updater as the caller spelled it, without ReaderPath.
  return updater_ ? updater_->OpenOutputStream(path, compress, info) : nullptr;
}

Result JobBagPackageImpl::RemoveEntry(const TqPath& path) {
  return updater_ ? updater_->RemoveEntry(path) : kResultNotUpdating;
}

Result JobBagPackageImpl::EndUpdate(bool commit) {
  if (!updater_) return kResultNotUpdating;
  // Taking the updater out of the member ends the update on every return path. A discard simply
  // destroys it without calling Commit.
  std::unique_ptr<PackageUpdater> updater = std::move(updater_);
  if (!commit) return kResultOk;
  // The reader goes first, so that the package's files are no longer held open.
  reader_.reset();
  root_.children.clear();
  root_.index.clear();
  if (Result result = updater->Commit(); result.Failed()) return result;
  if (Result result = OpenReader(); result.Failed()) return result;
  RebuildTree();
  return kResultOk;
}

SmartPtr<JobBagPackageImpl> OpenJobBagPackage(const URI& uri, const TqPath& manifestPath, std::string* why) {
  vendra::tqs::TqFile file;
  bool folder = false;
  SmartPtr<JobBagPackageImpl> package;
  // Anything not confirmed as a folder, including a URI that names no local file, is opened as
  // UCF.
  if (uri.ToFile(file) && file.GetAttribute(vendra::tqs::TqBoolAttribute::kFolder, folder) &&
      folder) {
    package = MakeSmart<ConcreteJobBagPackageImpl<DirectoryPackageTraits>>(manifestPath);
  } else {
    package = MakeSmart<ConcreteJobBagPackageImpl<UcfPackageTraits>>(manifestPath);
  }
  if (package->Open(uri).Failed()) {
    if (why) *why = package->LastError();
    return nullptr;
  }
  return package;
}

}  // namespace zeblib
