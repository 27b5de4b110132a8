/*
 * Writes DOM elements out as XML markup and reads markup back into a tree ready for import. Export
 * collects the requested elements and, if the policy wants it, what they refer to, lets the policy
 * choose and edit, and then writes through StreamOutput. Prepare parses a stream with expat into
 * SnippetNodes, hands them to the context and notes the pair with the import session, where Import
 * later finds it by its stream. Prepare must therefore come before Import for each stream.
 */
#include "platform/host/FVXService.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "platform/host/DocumentParts.h"
#include "platform/host/FVXImportSession.h"
#include "platform/host/FVXValues.h"
#include "platform/host/HostIDs.h"
#include "platform/host/HostParts.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/ScriptIDs.h"
#include "platform/host/Session.h"

namespace host {
namespace {

// Deeper markup is refused, so no snippet can exhaust the stack.
constexpr size_t kMaxSnippetDepth = 256;
// A snippet is parsed whole, and expat takes no more than this at once.
constexpr size_t kMaxSnippetBytes = 0x7FFFFFFF;
constexpr size_t kSnippetReadBlock = 64 * 1024;

void AppendEscaped(std::string& out, const std::string& text, bool attribute) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (attribute) {
          out += "&quot;";
          break;
        }
        out.push_back(c);
        break;
      case '\n':
      case '\r':
      case '\t':
        // An XML parser turns literal line breaks and tabs in an attribute value into spaces, so
        // they go out as numeric references, a line feed as number 10. In element text they stay
        // as they are.
        if (attribute) {
          out += "&#" + std::to_string(static_cast<int>(c)) + ";";
          break;
        }
        out.push_back(c);
        break;
      // The cast below matters where char is signed: UTF-8 bytes from 0x80 up would be negative
      // there and be dropped as control characters.
      default:
        // Other control characters have no place in XML 1.0 at all.
        if (static_cast<unsigned char>(c) < 0x20) break;
        out.push_back(c);
    }
  }
}

// Writes UTF-8 markup to a stream and remembers whether any write came up short.
class StreamOutput final : public IFVXOutput {
 public:
  explicit StreamOutput(IQzStream* stream) : stream_(stream) {}

  void OpenElement(const WideString& name, int32_t flags) override {
    Raw("<" + name.ToUTF8() + ">" + (flags & 1 ? "\n" : ""));
    // CloseElement is given no name, so the open tags are stacked here and closed innermost first.
    open_.push_back(name.ToUTF8());
  }
  void CloseElement(int32_t) override {
    if (open_.empty()) return;
    Raw("</" + open_.back() + ">\n");
    open_.pop_back();
  }
  void WriteText(const WideString& text, int32_t raw, int32_t) override {
    // A nonzero raw means the text is markup already and must not be escaped a second time.
    if (raw) {
      Raw(text.ToUTF8());
      return;
    }
    std::string escaped;
    AppendEscaped(escaped, text.ToUTF8(), false);
    Raw(escaped);
  }

  void Raw(const std::string& bytes) {
    // After the first short write nothing more is sent, so the stream is not continued past a gap.
    // The flag stays set, and Write reads it at the end.
    if (bytes.empty() || failed_) return;
    const int32_t count = static_cast<int32_t>(bytes.size());
    if (stream_->XferByte(reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data())), count) != count) {
      failed_ = true;
    }
  }
  bool Failed() const { return failed_; }

 private:
  IQzStream* stream_;
  std::vector<std::string> open_;
  bool failed_ = false;
};

std::string ElementMarkup(IDOMElement* element, const DOMAttributeList& attributes,
                          const std::vector<IDOMElement*>& children, IDataBase* db);

// Recurses with ElementMarkup down to elements without children. Attributes and children are taken
// straight from the element here, so the policy's edits apply to the listed elements and not to
// what is nested in them.
std::string ChildMarkup(IDOMElement* child, IDataBase* db) {
  std::vector<IDOMElement*> none;
  // Holds the references while the raw pointers in the list passed on are in use.
  std::vector<QPtr<IDOMElement>> grandchildren = child->GetChildren();
  for (const QPtr<IDOMElement>& g : grandchildren) none.push_back(g.get());
  return ElementMarkup(child, child->GetAttributes(), none, db);
}

// The attributes and children come from the caller and are not asked of the element, so what is
// written is the list as the policy left it.
std::string ElementMarkup(IDOMElement* element, const DOMAttributeList& attributes,
                          const std::vector<IDOMElement*>& children, IDataBase* db) {
  const std::string tag = element->GetElementName().ToUTF8();
  std::string out = "<" + tag;
  for (const DOMAttribute& attribute : attributes) {
    out += " " + ScriptIDText(attribute.id) + "=\"";
    // Self is the element's name and is written as it is.
    const std::string value = attribute.id == kSelfAttribute ? attribute.value.GetString().ToUTF8()
                                                             : EncodeFVXValue(attribute.value, db).ToUTF8();
    AppendEscaped(out, value, true);
    out += "\"";
  }
  if (children.empty()) return out + "/>\n";
  out += ">\n";
  for (IDOMElement* child : children) out += ChildMarkup(child, db);
  return out + "</" + tag + ">\n";
}

// The objects an element refers to, its children's references included, in attribute order.
std::vector<UID> References(IDOMElement* element) {
  std::vector<UID> targets;
  for (const DOMAttribute& attribute : element->GetAttributes()) attribute.value.CollectObjects(targets);
  for (const QPtr<IDOMElement>& child : element->GetChildren()) {
    for (const DOMAttribute& attribute : child->GetAttributes()) attribute.value.CollectObjects(targets);
  }
  return targets;
}

class FVXServiceImpl final : public CQzUnknown<IFVXService> {
 public:
  explicit FVXServiceImpl(IQzUnknown* boss) : CQzUnknown<IFVXService>(boss) {}

  HostError Export(const std::vector<IDOMElement*>& elements, IFVXExportPolicy* policy, IQzStream* stream,
                   int32_t flags) override {
    if (!policy || !stream) return kFailure;
    // Every element of the export is held until it ends.
    std::vector<QPtr<IDOMElement>> held;
    std::vector<IDOMElement*> roots;
    // Shared by the loop below and by Walk: it removes duplicates from the request and keeps a
    // requested element from being collected again when another one refers to it.
    std::set<IDOMElement*> seen;
    for (IDOMElement* element : elements) {
      if (!element || !seen.insert(element).second) continue;
      element->AddRef();
      held.emplace_back(element);
      roots.push_back(element);
    }
    const bool resolve = policy->ShouldResolveReferences() != kFalse;
    policy->OnBeginCollectElements(resolve ? kTrue : kFalse, roots);
    // The requested elements come first, followed by the referenced ones in the order they are
    // found.
    std::vector<IDOMElement*> collected = roots;
    uint32_t status = 0;
    if (resolve) {
      for (IDOMElement* root : roots) Walk(root, policy, held, seen, collected, status);
    }
    // The policy can stop the export here, before a single byte has gone to the stream.
    if (!policy->OnEndCollectElements(roots.empty() ? nullptr : roots.front(), collected, status)) {
      return kFVXExportStoppedError;
    }
    std::vector<IDOMElement*> written = roots;
    for (IDOMElement* element : collected) {
      // Only elements found through references are put to this question; the requested ones are
      // already in the list.
      if (std::find(roots.begin(), roots.end(), element) == roots.end() && policy->ShouldWriteElement(element)) {
        written.push_back(element);
      }
    }
    static_cast<void>(policy->ModifyElementList(written));  // the list is the answer; the flag says nothing more
    return Write(written, roots, policy, stream, flags);
  }

  void ImportBegin() override {
    ++importDepth_;
    imports_.Begin();
  }
  void ImportEnd() override {
    // An unpaired ImportEnd is ignored. Since a lone Import opens a run in the session without
    // raising this count, the check also keeps an ImportEnd made during it from closing that run.
    if (importDepth_ == 0) return;
    --importDepth_;
    imports_.End();
  }
  HostError Prepare(IQzStream* stream, IFVXImportContext* context) override;
  HostError Import(IDOMElement* root, IQzUnknown* policy, IQzStream* stream, int32_t, int32_t, int32_t) override {
    return imports_.Import(root, policy, stream);
  }

  int32_t ImportDepth() const { return importDepth_; }

 private:
  // Depth first, with a stack of its own so long chains of references do
  // not exhaust the call stack.
  void Walk(IDOMElement* root, IFVXExportPolicy* policy, std::vector<QPtr<IDOMElement>>& held,
            std::set<IDOMElement*>& seen, std::vector<IDOMElement*>& collected, uint32_t& status) {
    struct Frame {
      IDOMElement* element;
      std::vector<UID> targets;
      // The index of the next target, so a frame goes on where it stopped once the element above
      // it on the stack is finished.
      size_t next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({root, References(root)});
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.next == frame.targets.size()) {
        stack.pop_back();
        continue;
      }
      const UID uid = frame.targets[frame.next++];
      IDataBase* db = ::GetDataBase(frame.element);
      QPtr<IDOMElement> target(db ? static_cast<IDOMElement*>(db->Instantiate(uid, IID_IDOMELEMENT)) : nullptr);
      if (!target) {
        // A reference without a target does not stop the walk; the status tells the policy about
        // it in OnEndCollectElements.
        status = kFVXUnresolvedReferenceStatus;
        continue;
      }
      IDOMElement* element = frame.element;
      // Reported for each reference, also when the target has been seen before.
      policy->OnReferenceFound(element, target.get());
      // Ends cycles: if A refers to B and B back to A, the second meeting with A is reported but A
      // is not pushed again.
      if (!seen.insert(target.get()).second) continue;
      IDOMElement* found = target.get();
      // Holding the element also keeps its address from being reused, which the pointers in seen
      // depend on. The plain pointer was taken first because the move empties target.
      held.push_back(std::move(target));
      collected.push_back(found);
      // Growing the stack may move its frames, so the frame reference must not be used after this.
      stack.push_back({found, References(found)});
    }
  }

  HostError Write(const std::vector<IDOMElement*>& written, const std::vector<IDOMElement*>& roots,
                  IFVXExportPolicy* policy, IQzStream* stream, int32_t flags) {
    StreamOutput out(stream);
    policy->OnExportBegin(&out, flags, roots);
    out.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    IDOMElement* first = roots.empty() ? nullptr : roots.front();
    WideString type;
    // The configuration PI is written only if the policy both wants it and gives a type; the type
    // becomes the PI's target and the entries follow, separated by spaces. With no roots the
    // policy is asked about null.
    if (policy->ShouldWriteConfigurationPIs(first) && policy->GetFVXType(type)) {
      std::vector<WideString> entries;
      policy->GetConfigurationPIs(entries);
      std::string pi = "<?" + type.ToUTF8();
      for (const WideString& entry : entries) pi += " " + entry.ToUTF8();
      out.Raw(pi + "?>\n");
    }
    policy->OnElementListBegin(&out, written);
    for (IDOMElement* element : written) {
      policy->OnElementBegin(&out, element);
      DOMAttributeList attributes = element->GetAttributes();
      static_cast<void>(policy->ModifyDOMAttributes(element, attributes));  // changes arrive in place
      // Keeps the children alive while the policy edits a list of plain pointers to them.
      std::vector<QPtr<IDOMElement>> heldChildren = element->GetChildren();
      std::vector<IDOMElement*> children;
      for (const QPtr<IDOMElement>& child : heldChildren) children.push_back(child.get());
      static_cast<void>(policy->ModifyChildren(element, children));  // likewise
      out.Raw(ElementMarkup(element, attributes, children, ::GetDataBase(element)));
      policy->OnBeforeElementEnd(&out, element);
      policy->OnElementEnd(&out, element);
    }
    policy->OnElementListEnd(&out);
    // Checked once after all elements, so the callbacks run to the end of the list even when a
    // write has failed; then the abort callback takes the place of the end callback.
    if (out.Failed()) {
      policy->OnExportAbort(&out);
      return kFVXWriteError;
    }
    policy->OnExportEnd(&out);
    stream->Flush();
    // Asked again because the policy can still write through the output in OnExportEnd.
    return out.Failed() ? kFVXWriteError : kSuccess;
  }

  // Counts ImportBegin calls alone; the session's own depth also rises while a single Import runs.
  int32_t importDepth_ = 0;
  FVXImportSession imports_;
};

// ---- Reading a snippet ----

struct SnippetParse {
  std::unique_ptr<SnippetNode> root;
  // The path from the root to the innermost open element, borrowed from the tree that root owns.
  // Its size is the current depth.
  std::vector<SnippetNode*> open;
  WideString snippetType;
  // Tells a missing configuration PI, which Prepare refuses, from one that names no SnippetType,
  // which leaves the type empty.
  bool hasPI = false;
  bool tooDeep = false;
};

// Names arrive as "namespace URI, separator, local name"; a snippet's
// markup is read by local names.
constexpr XML_Char kNamespaceSeparator = '\x01';

WideString LocalName(const XML_Char* name) {
  // A name without a namespace has no separator and is used whole. The separator character is not
  // allowed in XML 1.0 text, so it cannot be part of a name.
  const char* local = std::strrchr(name, kNamespaceSeparator);
  return WideString::FromUTF8(local ? local + 1 : name);
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* parse = static_cast<SnippetParse*>(data);
  // With 256 elements open, the next one inside them is refused. OnEnd still pops for it, so the
  // tree is unusable from then on and Prepare rejects the snippet by the flag.
  if (parse->open.size() >= kMaxSnippetDepth) {
    parse->tooDeep = true;
    return;
  }
  auto node = std::make_unique<SnippetNode>();
  node->name = LocalName(name);
  // Expat passes names and values in turn, ended by a null name.
  for (const XML_Char** a = attributes; a && a[0]; a += 2) {
    node->attributes.emplace_back(LocalName(a[0]), WideString::FromUTF8(a[1]));
  }
  // Taken before the move. Nodes live on the heap, so this pointer stays good while the parent's
  // list of children grows.
  SnippetNode* raw = node.get();
  if (parse->open.empty()) {
    if (!parse->root) parse->root = std::move(node);
  } else {
    parse->open.back()->children.push_back(std::move(node));
  }
  parse->open.push_back(raw);
}

void XMLCALL OnEnd(void* data, const XML_Char*) {
  auto* parse = static_cast<SnippetParse*>(data);
  if (!parse->open.empty()) parse->open.pop_back();
}

// The snippet type is the value of the configuration PI's SnippetType.
void XMLCALL OnPI(void* data, const XML_Char* target, const XML_Char* text) {
  auto* parse = static_cast<SnippetParse*>(data);
  if (std::string(target) != "fvx") return;
  parse->hasPI = true;
  if (!text) return;
  const std::string body = text;
  const std::string key = "SnippetType=\"";
  const size_t at = body.find(key);
  if (at == std::string::npos) return;
  const size_t end = body.find('"', at + key.size());
  if (end == std::string::npos) return;
  // For the text SnippetType="PageItem" the key is found at 0 and is 13 long, and the closing
  // quote is at 21, so 21 - 0 - 13 = 8 characters are taken from 13 on.
  parse->snippetType = WideString::FromUTF8(body.substr(at + key.size(), end - at - key.size()));
}

HostError FVXServiceImpl::Prepare(IQzStream* stream, IFVXImportContext* context) {
  if (!stream || !context) return kFailure;
  XML_Parser parser = XML_ParserCreateNS("UTF-8", kNamespaceSeparator);
  if (!parser) return kFailure;
  SnippetParse parse;
  XML_SetUserData(parser, &parse);
  XML_SetElementHandler(parser, &OnStart, &OnEnd);
  XML_SetProcessingInstructionHandler(parser, &OnPI);
  // Parsed in one go: fed piece by piece, expat reads a token that spans
  // the pieces again with each one, which takes minutes over a large file
  // that is no markup.
  std::string markup;
  std::vector<uint8_t> buffer(kSnippetReadBlock);
  bool ok = true;
  while (ok) {
    const int32_t got = stream->XferByte(buffer.data(), static_cast<int32_t>(buffer.size()));
    // Zero or a negative count ends the reading; what has arrived so far is then parsed.
    if (got <= 0) break;
    markup.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(got));
    // Keeps the size within an int, which the cast in the XML_Parse call relies on.
    ok = markup.size() <= kMaxSnippetBytes;
  }
  // The final 1 says that no more input follows, so cut-off markup and an empty stream are errors.
  // Oversized input is not parsed at all.
  ok = ok && XML_Parse(parser, markup.data(), static_cast<int>(markup.size()), 1) == XML_STATUS_OK && !parse.tooDeep;
  // Freed before the results are looked at, so none of the returns below can leak the parser; the
  // parsed tree belongs to parse and not to expat.
  XML_ParserFree(parser);
  if (!ok || !parse.root) return kFVXNotASnippetError;
  if (!parse.hasPI) return kFVXNoSnippetTypeError;
  // The context is changed only after every check has passed, so a failed Prepare leaves its
  // earlier snippet in place.
  context->SetSnippet(std::move(parse.snippetType), std::move(parse.root));
  imports_.NotePrepared(stream, context);
  return kSuccess;
}

class ImportContextImpl final : public CQzUnknown<IFVXImportContext> {
 public:
  explicit ImportContextImpl(IQzUnknown* boss) : CQzUnknown<IFVXImportContext>(boss) {}
  const WideString& GetSnippetType() override { return type_; }
  // A borrowed pointer, good until the next SetSnippet or the end of the context. It is null
  // before the first one, which Import answers as a stream that was not prepared.
  const SnippetNode* GetRoot() override { return root_.get(); }
  void SetSnippet(WideString snippetType, std::unique_ptr<SnippetNode> root) override {
    type_ = std::move(snippetType);
    root_ = std::move(root);
  }

 private:
  WideString type_;
  std::unique_ptr<SnippetNode> root_;
};

// The scratch stream of an export that only collects: it takes every byte
// and keeps none.
class ScratchStreamImpl final : public CQzUnknown<IQzStream> {
 public:
  explicit ScratchStreamImpl(IQzUnknown* boss) : CQzUnknown<IQzStream>(boss) {}
  int32_t XferByte(uint8_t*, int32_t count) override {
    // Reports the full count, so StreamOutput sees no short write; a negative count is taken as 0.
    const int32_t taken = count > 0 ? count : 0;
    position_ += taken;
    return taken;
  }
  // Does not move: the answer is the number of bytes taken so far, whatever position was asked
  // for.
  int64_t Seek(int64_t, SeekFrom) override { return position_; }
  bool16 Open() override { return kTrue; }
  void Close() override {}
  void Flush() override {}
  StreamState GetStreamState() override { return kStreamStateGood; }
  bool16 IsReading() override { return kFalse; }
  bool16 IsWriting() override { return kTrue; }

 private:
  int64_t position_ = 0;
};

}  // namespace

QPtr<IFVXService> QueryFVXService() {
  return QPtr<IFVXService>(GetExecutionContextSession(), IID_IFVXSERVICE);
}

int32_t FVXImportDepth() {
  QPtr<IFVXService> service = QueryFVXService();
  // The depth is not part of IFVXService, so the implementation itself is needed; without a
  // session service of this class the answer is 0.
  auto* impl = dynamic_cast<FVXServiceImpl*>(service.get());
  return impl ? impl->ImportDepth() : 0;
}

void RegisterFVXParts() {
  RegisterHostImplementation<FVXServiceImpl>(kFVXServiceImpl);
  RegisterHostImplementation<CFVXExportPolicy>(kDefaultFVXExportPolicyImpl);
  RegisterHostImplementation<ScratchStreamImpl>(kScratchStreamImpl);
  RegisterHostImplementation<ImportContextImpl>(kFVXImportContextImpl);
}

}  // namespace host
