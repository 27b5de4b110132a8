/*
 * Sorts elements by their place in the document, which it reads from a stack of the open elements'
 * local names. StartElement tests the place first and pushes its own name last, so a child of the
 * root is met while the stack holds just "OpenJobBags". EndElement must pop for every start, or
 * the next sibling would look nested.
 */
#include "zeblib/JobBagCacheXMLHandler.h"

namespace zeblib {

using vendra::tqs::TqFile;
using vendra::tqs::TqString;

namespace {

const TqString* FindAttribute(const XMLAttributeMap& attributes, const char* name) {
  auto it = attributes.find(TqString(name));
  return it == attributes.end() ? nullptr : &it->second;
}

}  // namespace

bool JobBagCacheXMLHandler::DirectlyUnderRoot() const {
  return stack_.size() == 1 && stack_[0] == TqString("OpenJobBags");
}

void JobBagCacheXMLHandler::StartElement(const TqString&, const TqString& localName,
                                         const XMLAttributeMap& attributes) {
  if (stack_.empty() && localName == TqString("OpenJobBags")) {
    root_seen_ = true;
  } else if (DirectlyUnderRoot() && localName == TqString("OpenJobBag")) {
    const TqString* package = FindAttribute(attributes, "package");
    const TqString* local = FindAttribute(attributes, "local");
    if (package && local) {
      // URI parsing takes any text without failing; a value that is no URI
      // gives an entry that simply matches no job bag.
      open_->push_back(OpenJobBagEntry{URI(vendra::tqs::ToUTF8(*package)), TqFile(*local)});
    }
  } else if (DirectlyUnderRoot() && localName == TqString("PackagedJobBag")) {
    if (const TqString* local = FindAttribute(attributes, "local")) packaged_->push_back(TqFile(*local));
  } else {
    // A wrong root and a child of OpenJobBag also end here. The flag is set only on an empty
    // stack, so nothing deeper in the document sets it again.
    root_seen_ = false;
  }
  stack_.push_back(localName);
}

void JobBagCacheXMLHandler::EndElement(const TqString&, const TqString&) {
  if (!stack_.empty()) stack_.pop_back();
}

}  // namespace zeblib
