// The manifest "Manifest.fvjb": the XML file that describes a job bag's role,
// open actions and assets.
//
// The writer produces one exact layout (UTF-8, CRLF line ends, a tab per
// level); the reader accepts any well-formed document that carries a "vfd"
// processing instruction with JobBagVersion 1.0, and takes what it knows from
// it. A manifest is outside input: a bad escape or a broken document makes the
// read fail, and nothing is thrown.
#ifndef ZEBLIB_MANIFEST_H_
#define ZEBLIB_MANIFEST_H_

#include <vector>

#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqString.h"
#include "zeblib/JobBag.h"
#include "zeblib/JobBagImpl.h"
#include "zeblib/Result.h"
#include "zeblib/Stream.h"
#include "zeblib/XMLParser.h"

namespace zeblib {

// The namespace of the manifest's root element. The reader does not check it.
inline constexpr char kJobBagNamespaceURI[] = "http://jobbags.example.invalid/ns/manifest/1.0";

// kResultFailed for a null job bag or stream; kResultIOError when the stream
// took fewer bytes than it was given, so a truncated manifest is never
// reported as written.
Result WriteManifest(const JobBag* jobBag, OutputStream* stream);

// Replaces the manifest file `file` whole (CoreFileUtils::ReplaceFile), so
// that a write cut short (a full disk) leaves the file that was there as it
// was. With `followLink`, a link at `file` is followed (the caller chose the
// file); without, it is replaced, never written through. kResultNoStream
// when the file cannot be begun, else WriteManifest's failure, or
// kResultIOError when the file could not be finished.
Result WriteManifestFile(const JobBag& jobBag, const vendra::tqs::TqFile& file, bool followLink);

// Fills `jobBag` from the manifest on `stream`. True only when the document
// parses completely, its version is accepted and its texts decode. What was
// read before a failure stays in the job bag; callers discard it.
bool ReadManifest(InputStream* stream, JobBagImpl& jobBag);

// Fills a job bag's fields directly: the setters of JobBag would write to
// storage and check identifiers, and a manifest is taken as it is.
class ManifestHandler : public BaseXMLHandler {
 public:
  explicit ManifestHandler(JobBagImpl& target) : target_(target) {}

  void StartElement(const vendra::tqs::TqString& nsURI, const vendra::tqs::TqString& localName,
                    const XMLAttributeMap& attributes) override;
  void EndElement(const vendra::tqs::TqString& nsURI, const vendra::tqs::TqString& localName) override;
  void ProcessingInstruction(const vendra::tqs::TqString& target, const vendra::tqs::TqString& data) override;

  bool VersionAccepted() const { return version_accepted_; }
  // An attribute that could not be decoded was met.
  bool Failed() const { return failed_; }

 private:
  bool UnderRoot() const { return !stack_.empty() && stack_[0] == vendra::tqs::TqString("JobBag"); }
  void ReadOpenAction(const XMLAttributeMap& attributes);
  void ReadEntry(const XMLAttributeMap& attributes);

  JobBagImpl& target_;
  bool version_accepted_ = false;
  bool failed_ = false;
  std::vector<vendra::tqs::TqString> stack_;
};

}  // namespace zeblib

#endif  // ZEBLIB_MANIFEST_H_
