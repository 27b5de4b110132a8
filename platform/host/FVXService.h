// The session's FVX service (IID_IFVXSERVICE, on the session): writes DOM
// elements as FVX markup, and reads it back.
//
// Export(elements, policy, stream, flags):
//  1. asks the policy whether to resolve references, and tells it that
//     collecting begins;
//  2. collects the elements, each once in first-seen order; while
//     resolving, walks every reference-valued attribute of each element and
//     of its children in attribute order, reports it with the top-level
//     element (OnReferenceFound), and collects and walks the target in turn.
//     A reference to an object that no longer exists is passed over and
//     makes the collection's status kFVXUnresolvedReferenceStatus;
//  3. stops with kFVXExportStoppedError when OnEndCollectElements says so;
//  4. writes the given elements, and each other collected element the
//     policy wants (ShouldWriteElement is never asked about the given ones);
//  5. writes the XML declaration and, when the policy wants them, the
//     configuration PI "<?type entry entry?>", then the element list, each
//     element with its attributes (ModifyDOMAttributes may change them) and
//     its children inline.
// Values are written as "s:" text, "i:" integer, "d:" real, "b:" true or
// false, "o:" and the target's Self, "l:" a list and "r:" a record
// (FVXValues.h). The answer is 0, or kFVXWriteError when the stream took
// fewer bytes than it was given; the policy is then told of the abort. The
// service keeps no reference to the policy after the call.
//
// The import side reads a snippet into a tree (Prepare) and walks the tree
// into a document with an import policy (Import, FVXImport.h), within a run
// of imports bracketed by ImportBegin and ImportEnd (FVXImportSession.h).
#ifndef PLATFORM_HOST_FVXSERVICE_H_
#define PLATFORM_HOST_FVXSERVICE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/DOMElement.h"
#include "platform/host/FVXExport.h"
#include "platform/host/Stream.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

constexpr HostError kFVXWriteError = 0x1B4F1;
// Markup that is not well formed, or a snippet type the policy refuses.
constexpr HostError kFVXNotASnippetError = 0x1B4F2;
// Import of a stream that was not prepared.
constexpr HostError kFVXImportNotAvailableError = 0x1B4F3;
constexpr HostError kFVXExportStoppedError = 0x1B4F4;
constexpr uint32_t kFVXUnresolvedReferenceStatus = 0x1B4F5;
// Well-formed markup without the "fvx" processing instruction.
constexpr HostError kFVXNoSnippetTypeError = 0x1B4F6;
// A snippet whose attribute names or values do not read.
constexpr HostError kFVXBadValueError = 0x1B4F7;

// One element of a snippet as read: its local name, its attributes as
// written (local name and encoded value, in order), and its children.
struct SnippetNode {
  WideString name;
  std::vector<std::pair<WideString, WideString>> attributes;
  std::vector<std::unique_ptr<SnippetNode>> children;
  // Raw markup kept whole, e.g. an embedded XMP packet, is a child named as
  // its root element.
};

// What Prepare read: the configuration PI and the element tree.
class IFVXImportContext : public IQzUnknown {
 public:
  virtual const WideString& GetSnippetType() = 0;
  virtual const SnippetNode* GetRoot() = 0;
  virtual void SetSnippet(WideString snippetType, std::unique_ptr<SnippetNode> root) = 0;

 protected:
  ~IFVXImportContext() = default;
};

class IFVXService : public IQzUnknown {
 public:
  virtual HostError Export(const std::vector<IDOMElement*>& elements, IFVXExportPolicy* policy,
                           IQzStream* stream, int32_t flags) = 0;

  // Brackets a run of imports.
  virtual void ImportBegin() = 0;
  virtual void ImportEnd() = 0;
  // Reads the stream's snippet into the context, which the service keeps
  // for the stream's import: kFVXNotASnippetError for bytes that are not
  // well-formed markup, kFVXNoSnippetTypeError for markup without the
  // "fvx" processing instruction.
  virtual HostError Prepare(IQzStream* stream, IFVXImportContext* context) = 0;
  // Places the snippet prepared for the stream under `root` with the policy
  // (an IFVXImportPolicy); the three operands are not used.
  virtual HostError Import(IDOMElement* root, IQzUnknown* policy, IQzStream* stream, int32_t a,
                           int32_t b, int32_t c) = 0;

 protected:
  ~IFVXService() = default;
};

namespace host {

// The session's service, with one reference; null without a session.
QPtr<IFVXService> QueryFVXService();
// Imports in progress (between ImportBegin and ImportEnd).
int32_t FVXImportDepth();

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_FVXSERVICE_H_
