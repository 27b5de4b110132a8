// JobBagCacheXMLHandler: reads "OpenJobBags.xml" into the two lists of the
// cache. Names are compared exactly on their local names; namespaces, text,
// comments and processing instructions are ignored. An element out of place
// marks the file as not read (RootSeen false) but keeps what was listed.
#ifndef ZEBLIB_JOBBAGCACHEXMLHANDLER_H_
#define ZEBLIB_JOBBAGCACHEXMLHANDLER_H_

#include <vector>

#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqString.h"
#include "zeblib/JobBagCacheManagerImpl.h"
#include "zeblib/XMLParser.h"

namespace zeblib {

class JobBagCacheXMLHandler : public BaseXMLHandler {
 public:
  // The lists are borrowed and appended to.
  JobBagCacheXMLHandler(std::vector<OpenJobBagEntry>* open, std::vector<TqFile>* packaged)
      : open_(open), packaged_(packaged) {}

  void StartElement(const TqString& nsURI, const TqString& localName,
                    const XMLAttributeMap& attributes) override;
  void EndElement(const TqString& nsURI, const TqString& localName) override;

  bool RootSeen() const { return root_seen_; }

 private:
  bool DirectlyUnderRoot() const;

  std::vector<OpenJobBagEntry>* open_;
  std::vector<TqFile>* packaged_;
  bool root_seen_ = false;
  std::vector<TqString> stack_;
};

}  // namespace zeblib

#endif  // ZEBLIB_JOBBAGCACHEXMLHANDLER_H_
