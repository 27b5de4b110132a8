/*
 * Walks folder trees depth first with a stack of sorted listings instead of recursion, so the walk
 * can stop at each file and resume on the next call. Next takes names from the top listing, pushes
 * one for a subfolder and pops it when used up; an empty stack starts the next root.
 */
#include "platform/host/DirectoryUtility.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

void WDirectoryUtility::AddPath(const FVFile& folder) {
  roots_.push_back(fs::path(folder.GetPathUTF8()));
}

bool WDirectoryUtility::First(FVFile& file, DescendTest descend) {
  descend_ = std::move(descend);
  levels_.clear();
  nextRoot_ = 0;
  errors_ = false;
  return Next(file);
}

bool WDirectoryUtility::Enter(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator listing(folder, error);
  if (error) return false;
  Level level;
  for (; listing != fs::directory_iterator(); listing.increment(error)) {
    level.names.push_back(listing->path());
  }
  // A failed increment also ends the loop, so a partly read folder is dropped whole here.
  if (error) return false;
  std::sort(level.names.begin(), level.names.end());
  levels_.push_back(std::move(level));
  return true;
}

bool WDirectoryUtility::Next(FVFile& file) {
  while (true) {
    if (levels_.empty()) {
      if (nextRoot_ >= roots_.size()) return false;
      std::error_code error;
      const fs::path& root = roots_[nextRoot_++];
      if (!fs::is_directory(root, error) || !Enter(root)) errors_ = true;
      continue;
    }
    Level& level = levels_.back();
    if (level.next >= level.names.size()) {
      levels_.pop_back();
      continue;
    }
    // Copied, since Enter may grow levels_ and leave level dangling. The index has already moved
    // on, so the walk later resumes after this name.
    const fs::path name = level.names[level.next++];
    std::error_code error;
    // Does not follow links, so a link to a folder fails this directory test and then the regular
    // file test below.
    const fs::file_status own = fs::symlink_status(name, error);
    if (error) continue;
    if (fs::is_directory(own)) {
      const FVFile folder = FVFile::FromUTF8(name.string());
      if ((!descend_ || descend_(folder)) && !Enter(name)) errors_ = true;
      continue;
    }
    // A link is followed only to a regular file.
    if (!fs::is_regular_file(fs::status(name, error)) || error) continue;
    file = FVFile::FromUTF8(name.string());
    return true;
  }
}
