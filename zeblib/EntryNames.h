// EntryNameSet: the entry names one package writer or walk has taken, so that
// none is taken twice.
//
// Every lookup in a job bag matches names without regard to case, so a
// package that held "A.txt" beside "a.txt" (or "Dir/x" beside "dir/y") would
// show only one of them, and a case-insensitive disk could hold only one. A
// name therefore clashes with one already taken when the two match without
// regard to case (CompareNoCase), and a folder counts by its name as well: a
// folder spelled otherwise than one taken before, or a name where a file is,
// clashes too. The set is a plain value; it touches no file system.
#ifndef ZEBLIB_ENTRYNAMES_H_
#define ZEBLIB_ENTRYNAMES_H_

#include <map>

#include "platform/tqs/TqPath.h"
#include "platform/tqs/TqString.h"

namespace zeblib {

class EntryNameSet {
 public:
  // Takes `path` (a file) and its folders. False, taking nothing, when it
  // clashes with a name taken before.
  bool Add(const vendra::tqs::TqPath& path);
  // The name taken before that `path` clashes with, as it was spelled then;
  // empty when `path` could be taken.
  vendra::tqs::TqPath ClashOf(const vendra::tqs::TqPath& path) const;
  // `path` with each of its folders spelled as the folder taken before that
  // it matches, so that it joins that folder; its last name as given.
  vendra::tqs::TqPath SpelledAsTaken(const vendra::tqs::TqPath& path) const;
  // Gives back the file name that `path` matches, in whatever spelling it
  // was taken; its folders stay taken.
  void Remove(const vendra::tqs::TqPath& path);
  void Clear() { names_.clear(); }

 private:
  struct LessNoCase {
    bool operator()(const vendra::tqs::TqString& a, const vendra::tqs::TqString& b) const;
  };
  struct Taken {
    vendra::tqs::TqString spelling;
    bool folder;
  };
  // Keyed by the "/" text of every name and folder taken.
  std::map<vendra::tqs::TqString, Taken, LessNoCase> names_;
};

}  // namespace zeblib

#endif  // ZEBLIB_ENTRYNAMES_H_
