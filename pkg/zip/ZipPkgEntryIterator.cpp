/*
 * Lists a package's entries, either all of them or one level below a directory. The constructor
 * and Next both end in Skip, which stops at the next entry that Accept lets through, so GetEntry
 * only hands out what is ready. Entries lying deeper collapse into one directory object per level,
 * and reported_ spans both passes so that a level is not listed twice.
 */
#include "pkg/zip/ZipPkgEntryIterator.h"

#include <utility>

#include "pkg/zip/ZipPkgEntry.h"
#include "pkg/zip/ZpCentralDir.h"

namespace pkg::zip {

ZipPackage::ZipPkgEntryIteratorImpl::ZipPkgEntryIteratorImpl(
    ZipPackage* package, std::shared_ptr<IPkgDirectory> directory, std::string pattern)
    : BasePkgEntryIteratorImpl(package, std::move(directory), std::move(pattern)),
      zip_(package),
      records_(package->current_dir_->GetEntries()) {
  Skip();
}

bool ZipPackage::ZipPkgEntryIteratorImpl::Accept(const ZipPkgEntry& entry, bool second_pass) {
  if (entry.IsRemoved()) return false;
  if (second_pass && entry.CurrentRecord() != nullptr) return false;
  if (directory_ == nullptr) return true;
  const std::string& name = entry.Name();
  size_t start = 0;
  if (directory_ != zip_->root_) {
    const std::string dir = directory_->GetName();
    if (name.size() <= dir.size() || name.compare(0, dir.size(), dir) != 0) return false;
    // For directory "docs/" the name "docs/img/logo.png" is searched from index 6; the slash at 8
    // makes the level "docs/img/". "docs/readme.txt" has no further slash and is listed itself.
    start = dir.size() + 1;
  }
  const size_t slash = name.find('/', start);
  if (slash == std::string::npos) return true;
  std::string level = name.substr(0, slash + 1);
  if (!reported_.insert(level).second) return false;
  synthesized_ = zip_->GetDirectory(level, false);
  return true;
}

void ZipPackage::ZipPkgEntryIteratorImpl::Skip() {
  current_.reset();
  if (phase_ == 0) {
    for (; record_ < records_.size(); ++record_) {
      if (!zip_->IsReachable(*records_[record_])) continue;
      EntryHandle entry = zip_->MakeEntry(records_[record_]);
      if (Accept(*entry, false)) {
        current_ = std::move(entry);
        return;
      }
    }
    phase_ = 1;
    // Copied when the first pass ends rather than in the constructor, so entries that became
    // pending meanwhile are included.
    pending_ = zip_->pending_;
    node_ = 0;
  }
  for (; node_ < pending_.size(); ++node_) {
    if (Accept(*pending_[node_], true)) {
      current_ = pending_[node_];
      return;
    }
  }
}

std::shared_ptr<IPkgEntry> ZipPackage::ZipPkgEntryIteratorImpl::GetEntry() {
  if (synthesized_ != nullptr) return synthesized_;
  return current_;
}

void ZipPackage::ZipPkgEntryIteratorImpl::Next() {
  synthesized_.reset();
  if (phase_ == 0) {
    if (record_ < records_.size()) ++record_;
  } else if (node_ < pending_.size()) {
    ++node_;
  }
  Skip();
}

bool ZipPackage::ZipPkgEntryIteratorImpl::IsValid() const {
  return phase_ == 0 ? record_ < records_.size() : node_ < pending_.size();
}

}  // namespace pkg::zip
