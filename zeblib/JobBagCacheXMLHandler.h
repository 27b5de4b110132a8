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
  JobBagCacheXMLHandler(std::vector<OpenJobBagEntry>* open, std::vector<vendra::tqs::TqFile>* packaged)
      : open_(open), packaged_(packaged) {}

  void StartElement(const vendra::tqs::TqString& nsURI, const vendra::tqs::TqString& localName,
                    const XMLAttributeMap& attributes) override;
  void EndElement(const vendra::tqs::TqString& nsURI, const vendra::tqs::TqString& localName) override;

  bool RootSeen() const { return root_seen_; }

 private:
  bool DirectlyUnderRoot() const;

  std::vector<OpenJobBagEntry>* open_;
  std::vector<vendra::tqs::TqFile>* packaged_;
  bool root_seen_ = false;
  std::vector<vendra::tqs::TqString> stack_;
};

}  // namespace zeblib

#endif  // ZEBLIB_JOBBAGCACHEXMLHANDLER_H_
