// Helpers for the tests of exploding and packaging job bags: a package held
// in memory whose entry names may be anything an archive could carry, manifest
// texts, resolvers driven by lambdas, and a listing of what a folder holds.
#ifndef TESTS_ZEBLIB_EXPLODETESTSUPPORT_H_
#define TESTS_ZEBLIB_EXPLODETESTSUPPORT_H_

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/tqs/CorePathUtils.h"
#include "tests/support/TempDir.h"
#include "tests/zeblib/JobBagTestSupport.h"
#include "tests/zeblib/MemoryStreams.h"
#include "zeblib/ExplodeResolvers.h"
#include "zeblib/JobBag.h"
#include "zeblib/JobBagPackage.h"
#include "zeblib/PackageOptions.h"

namespace testsupport {

namespace fs = std::filesystem;

// Entries named by their raw UTF-8 names, parsed as a ZIP reader parses them;
// the tree keeps every component, "." and ".." included, in insertion order.
class MemoryPackage : public zeblib::JobBagPackage {
 public:
  // Splits the name at slashes without cleaning it up. Leaving out info gives time 0 and no codes.
  // Adding a name twice keeps both entries: lookups find the first, and the tree lists the name
  // once.
  void Add(const std::string& name, std::string data, zeblib::EntryInfo info = {}) {
    entries_.push_back({vendra::tqs::CorePathUtils::UTF8ToTqPath(name, vendra::tqs::kTqPathSlash),
                        std::move(data), info});
  }

  bool IsValid() const override { return true; }
  uint32_t GetChildCount(const vendra::tqs::TqPath& path) const override {
    return static_cast<uint32_t>(Children(path).size());
  }
  // Gives the single component, not the full path, so a caller joins it to the parent. An index
  // past the end gives an empty path. The list is rebuilt at each call, so indexes hold only while
  // nothing is added.
  vendra::tqs::TqPath GetChildName(uint32_t index, const vendra::tqs::TqPath& path) const override {
    std::vector<vendra::tqs::TqPathComponent> children = Children(path);
    return index < children.size() ? vendra::tqs::TqPath(children[index]) : vendra::tqs::TqPath();
  }
  vendra::tqs::TqPath GetParentName(const vendra::tqs::TqPath&) const override { return vendra::tqs::TqPath(); }
  // Folders are not stored; they exist as the leading components of entries, so having children is
  // what marks one.
  bool HasChildren(const vendra::tqs::TqPath& path) const override { return GetChildCount(path) != 0; }
  // Answers for whole entries only: after adding deep/er/b.txt, the path deep/er has children but
  // does not exist.
  bool Exists(const vendra::tqs::TqPath& path) override { return Find(path) != nullptr; }
  // Passing a null info is allowed and merely asks whether the entry is there.
  zeblib::Result GetEntryInfo(const vendra::tqs::TqPath& path, zeblib::EntryInfo* info) override {
    const Entry* entry = Find(path);
    if (!entry) return zeblib::kResultEntryNotFound;
    if (info) *info = entry->info;
    return zeblib::kResultOk;
  }
  // Makes a new stream for each call, so reading an entry twice starts from the beginning both
  // times. An unknown path gives null.
  zeblib::SmartPtr<zeblib::InputStream> OpenInputStream(const vendra::tqs::TqPath& path) override {
    const Entry* entry = Find(path);
    if (!entry) return nullptr;
    return zeblib::MakeSmart<MemoryInputStream>(entry->data);
  }
  // The package is read-only to its users: no update can begin, so the calls below that belong to
  // one refuse as well.
  zeblib::Result BeginUpdate() override { return zeblib::kResultFailed; }
  zeblib::SmartPtr<zeblib::OutputStream> CreateOutputStream(const vendra::tqs::TqPath&, bool,
                                                            const zeblib::EntryInfo*) override {
    return nullptr;
  }
  zeblib::Result RemoveEntry(const vendra::tqs::TqPath&) override { return zeblib::kResultNotUpdating; }
  zeblib::Result EndUpdate(bool) override { return zeblib::kResultNotUpdating; }
  bool IsUcf() const override { return true; }
  // Fixed whether or not such an entry was added, so a package without a manifest still names the
  // place where one would be.
  vendra::tqs::TqPath GetManifestPath() const override { return EntryPath("Manifest.fvjb"); }
  zeblib::PackageReader* CreateReader() const override { return nullptr; }

 private:
  struct Entry {
    vendra::tqs::TqPath path;
    std::string data;
    zeblib::EntryInfo info;
  };

  // Compares the first count components. Both paths must have at least that many, which the
  // callers make sure of by comparing sizes first.
  static bool SameComponents(const vendra::tqs::TqPath& a, const vendra::tqs::TqPath& b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (!(a.GetComponent(i) == b.GetComponent(i))) return false;
    }
    return true;
  }
  // Collects the next component of each entry below the path. With a/b, a/c/d and a/c/e added, the
  // path a gives b and c; an empty path gives the top level, here just a.
  std::vector<vendra::tqs::TqPathComponent> Children(const vendra::tqs::TqPath& path) const {
    std::vector<vendra::tqs::TqPathComponent> children;
    for (const Entry& entry : entries_) {
      // An entry must be strictly longer than the path, which leaves out the entry at the path
      // itself and keeps both component reads in range.
      if (entry.path.Size() <= path.Size() || !SameComponents(entry.path, path, path.Size())) continue;
      vendra::tqs::TqPathComponent child = entry.path.GetComponent(path.Size());
      bool seen = false;
      // A linear search keeps the children in the order they were added, which the tests rely on
      // when they compare the sequence of visited entries.
      for (const auto& c : children) seen = seen || c == child;
      if (!seen) children.push_back(child);
    }
    return children;
  }
  // Returns the first entry that matches in length and in each component, or null. The pointer
  // leads into entries_, so a later Add may leave it dangling.
  const Entry* Find(const vendra::tqs::TqPath& path) const {
    for (const Entry& entry : entries_) {
      if (entry.path.Size() == path.Size() && SameComponents(entry.path, path, path.Size())) return &entry;
    }
    return nullptr;
  }

  std::vector<Entry> entries_;
};

// A manifest holding the given (id, asset) entries.
inline std::string ManifestText(const std::vector<std::pair<std::string, std::string>>& assets,
                                const std::string& role = "") {
  std::string text = "<?xml version=\"1.0\"?>\n<?vfd JobBagVersion=\"1.0\"?>\n<JobBag";
  // An empty role leaves the attribute out altogether.
  if (!role.empty()) text += " role=\"" + role + "\"";
  text += ">";
  // Ids and assets are inserted as they are, without escaping, so they must already be valid
  // inside a quoted XML attribute. With no assets the root element is simply empty.
  for (const auto& [id, asset] : assets) text += "<Entry id=\"" + id + "\" asset=\"" + asset + "\"/>";
  return text + "</JobBag>\n";
}

// Every file, folder and link below `folder`, by relative path, with a file's
// content, "<dir>", "<link>" or "<special>"; links are not followed.
inline std::map<std::string, std::string> ListTree(const fs::path& folder) {
  std::map<std::string, std::string> tree;
  // Errors go to ec instead of being thrown: a folder that does not exist gives an empty map, and
  // an error on the way ends the listing with what was found so far.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::string name = it->path().lexically_relative(folder).string();
    // Must be asked first, because is_directory() and is_regular_file() look through a link at its
    // target.
    if (it->is_symlink()) {
      tree[name] = "<link>";
    } else if (it->is_directory()) {
      tree[name] = "<dir>";
    } else if (!it->is_regular_file()) {
      // Marked without being opened; reading a FIFO would block the test.
      tree[name] = "<special>";
    } else {
      tree[name] = ReadFile(it->path());
    }
  }
  return tree;
}

inline std::string Text(const vendra::tqs::TqString& text) { return vendra::tqs::ToUTF8(text); }

// The assets of a job bag as "id=asset[category]" lines.
inline std::vector<std::string> Assets(zeblib::JobBag& jobBag) {
  std::vector<std::string> assets;
  // Lines follow the manifest's order, so a test can compare positions as well as content.
  for (uint32_t i = 0; i < jobBag.GetAssetCount(); ++i) {
    vendra::tqs::TqString id, asset, category;
    jobBag.GetAsset(i, &id, &asset, &category);
    assets.push_back(Text(id) + "=" + Text(asset) + "[" + Text(category) + "]");
  }
  return assets;
}

// Only names the place. The file or folder need not exist yet, which lets tests pass destinations
// that the explode has to create.
inline vendra::tqs::TqFile FileOf(const fs::path& path) {
  return vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString(path.string()));
}

class LambdaLocationResolver : public zeblib::ExplodeLocationResolver {
 public:
  using Answer = std::function<int32_t(const std::string& id, const std::string& entry,
                                       const vendra::tqs::TqFile& proposed, vendra::tqs::TqFile& out)>;
  explicit LambdaLocationResolver(Answer answer) : answer_(std::move(answer)) {}
  // Turns id and entry into plain strings for the lambda and hands its answer back unchanged. The
  // lambda fills out itself when its answer calls for a file.
  int32_t ResolveLocation(const vendra::tqs::TqString& id, const vendra::tqs::TqPath& entry,
                          const vendra::tqs::TqFile& proposed, vendra::tqs::TqFile& out) override {
    return answer_(vendra::tqs::ToUTF8(id), PathText(entry), proposed, out);
  }

 private:
  Answer answer_;
};

class LambdaConflictResolver : public zeblib::ExplodeConflictResolver {
 public:
  using Answer = std::function<int32_t(const std::string& entry, vendra::tqs::TqFile& out)>;
  explicit LambdaConflictResolver(Answer answer) : answer_(std::move(answer)) {}
  int32_t ResolveConflict(const vendra::tqs::TqString&, const vendra::tqs::TqPath& entry, uint64_t,
                          const vendra::tqs::TqFile&, uint64_t, vendra::tqs::TqFile& out) override {
    // Recorded before the lambda runs, so an entry whose answer stops the explode is in the list
    // too.
    asked.push_back(PathText(entry));
    return answer_(PathText(entry), out);
  }
  // Public, so that a test can read after the call which entries were asked about and in which
  // order.
  std::vector<std::string> asked;

 private:
  Answer answer_;
};

}  // namespace testsupport

#endif  // TESTS_ZEBLIB_EXPLODETESTSUPPORT_H_
