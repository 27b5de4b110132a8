// The host's directory utility: walks folder trees for the files in them.
//
// AddPath names the folders to walk; First starts the walk and Next goes on,
// each giving the next file. Within a folder, names come in byte order,
// and a subfolder is walked where its name falls, when the descend test
// (none: yes) answers true. Symbolic links to folders are never entered,
// so a walk cannot loop or leave the tree through them; a link to a file
// is given as a file. Only regular files are given: dangling links,
// pipes, sockets and devices have no data to read and are passed over. A
// folder that cannot be listed is passed over as well, and HadErrors tells
// of it afterwards.
#ifndef PLATFORM_HOST_DIRECTORYUTILITY_H_
#define PLATFORM_HOST_DIRECTORYUTILITY_H_

#include <filesystem>
#include <functional>
#include <vector>

#include "platform/host/Files.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class WDirectoryUtility {
 public:
  using DescendTest = std::function<bool(const FVFile& folder)>;

  WDirectoryUtility() = default;
  WDirectoryUtility(const WDirectoryUtility&) = delete;
  WDirectoryUtility& operator=(const WDirectoryUtility&) = delete;

  void AddPath(const FVFile& folder);
  // False when there is no file (left); `file` is unchanged then.
  bool First(FVFile& file, DescendTest descend = {});
  bool Next(FVFile& file);
  // A folder of the walk could not be listed, or a root is no folder.
  bool HadErrors() const { return errors_; }

 private:
  struct Level {
    std::vector<std::filesystem::path> names;
    size_t next = 0;
  };

  // Pushes the folder's sorted listing; false when it cannot be listed.
  bool Enter(const std::filesystem::path& folder);

  std::vector<std::filesystem::path> roots_;
  size_t nextRoot_ = 0;
  std::vector<Level> levels_;
  DescendTest descend_;
  bool errors_ = false;
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_DIRECTORYUTILITY_H_
