/*
 * Turns a job bag into manifest XML and fills a job bag back from it. Writing passes from the job
 * bag through an XML writer and a buffer to the caller's stream, and the result is decided only
 * after the buffer has been flushed. Reading is driven by parser callbacks: the handler keeps a
 * stack of open element names, stores what it recognises straight into the job bag, and remembers
 * the version and any decoding failure, which are judged once parsing ends.
 */
#include "zeblib/Manifest.h"

#include <cstdio>
#include <map>
#include <string>

#include "platform/tqs/CoreFileUtils.h"
#include "zeblib/BufferedOutputStream.h"
#include "zeblib/FileStream.h"
#include "zeblib/OpenActionImpl.h"
#include "zeblib/PackageUtils.h"
#include "zeblib/URI.h"
#include "zeblib/XMLWriter.h"

namespace zeblib {

using vendra::tqs::TqString;

namespace {

// Shared by writer and reader. It is reserved among the attributes of an action, so both sides
// keep it apart from the parameters.
const TqString kVerb("verb");

// Verb and parameters become attributes of one element. A parameter named "verb" is skipped
// because a repeated attribute would make the document ill-formed. Names are tested here again
// since the data can be another implementation of the interface.
void WriteOpenAction(IXMLWriter& writer, const OpenAction& action) {
  writer.StartElement("OpenAction");
  writer.Space();
  writer.WriteAttribute(kVerb, action.GetVerb());
  if (SmartPtr<OpenActionData> data = action.GetData()) {
    TqString name;
    TqString value;
    for (uint32_t i = 0; data->GetParameterAt(i, &name, &value); ++i) {
      // A name that is no XML name would turn the value into markup.
      if (name == kVerb || !IsValidParameterName(name)) continue;
      writer.Space();
      writer.WriteAttribute(name, value);
    }
  }
  writer.EndTag(true);
  writer.NewLine();
}

void WriteOpenActions(IXMLWriter& writer, const JobBag& jobBag) {
  uint32_t count = jobBag.GetOpenActionCount();
  // Without actions the enclosing element is left out altogether, not written empty.
  if (count == 0) return;
  writer.StartElement("OpenActions");
  writer.EndTag(false);
  writer.NewLine();
  XMLElementScope scope(writer, "OpenActions");
  for (uint32_t i = 0; i < count; ++i) {
    if (SmartPtr<OpenAction> action = jobBag.GetOpenAction(i)) WriteOpenAction(writer, *action);
  }
}

void WriteEntries(IXMLWriter& writer, const JobBag& jobBag) {
  TqString id;
  TqString asset;
  TqString category;
  for (uint32_t i = 0; jobBag.GetAsset(i, &id, &asset, &category); ++i) {
    std::string encoded;
    // Only the asset path is percent-encoded; id and category go to the writer as they are.
    // ReadEntry undoes the encoding, so the two must change together.
    PercentEncode(asset, encoded);
    writer.StartElement("Entry");
    writer.Space();
    writer.WriteAttribute("id", id);
    writer.Space();
    writer.WriteAttribute("asset", vendra::tqs::UTF8ToTqString(encoded));
    if (!category.IsEmpty()) {
      writer.Space();
      writer.WriteAttribute("userCategory", category);
    }
    writer.EndTag(true);
    writer.NewLine();
  }
}

}  // namespace

Result WriteManifest(const JobBag* jobBag, OutputStream* stream) {
  if (jobBag == nullptr || stream == nullptr) return kResultFailed;
  // The writer emits a piece per name and value; the stream may be an
  // unbuffered file.
  SmartPtr<BufferedOutputStream> buffered = MakeSmart<BufferedOutputStream>(SmartPtr<OutputStream>(stream));
  SmartPtr<IXMLWriter> writer = CreateXMLWriter(buffered, kXMLEncodingUTF8);
  if (!writer) return kResultFailed;
  writer->WriteXMLDeclaration("1.0", true);
  writer->WriteProcessingInstruction("vfd", {{"JobBagVersion", "1.0"}, {"Creator", "Folvane 7.0"}});
  writer->StartElement("JobBag");
  writer->Space();
  writer->WriteAttribute("xmlns", kJobBagNamespaceURI);
  if (TqString role = jobBag->GetRole(); !role.IsEmpty()) {
    writer->Space();
    writer->WriteAttribute("role", role);
  }
  writer->EndTag(false);
  writer->NewLine();
  {
    // The inner block ends the life of this scope object before the result is worked out, so that
    // anything its destructor writes is still covered by Failed and Flush.
    XMLElementScope root(*writer, "JobBag");
    WriteOpenActions(*writer, *jobBag);
    WriteEntries(*writer, *jobBag);
  }
  // The explicit flush brings out a short write while it can still be reported. When the writer
  // has already failed, it is skipped.
  return writer->Failed() || !buffered->Flush() ? kResultIOError : kResultOk;
}

Result WriteManifestFile(const JobBag& jobBag, const vendra::tqs::TqFile& file, bool followLink) {
  bool started = false;
  Result written;
  bool replaced = vendra::tqs::CoreFileUtils::ReplaceFile(
      file, vendra::tqs::TqNewFileMode::kUmask, followLink, [&](std::FILE* handle) {
        started = true;
        // The handle belongs to ReplaceFile, which still has to finish the file after the callback
        // returns, so the stream only borrows it.
        SmartPtr<OutputStream> stream = MakeSmart<FileOutputStream>(handle, FileOwnership::kBorrowed);
        written = WriteManifest(&jobBag, stream.Get());
        return written.IsOk();
      });
  if (replaced) return kResultOk;
  // The flag separates two failures that ReplaceFile reports alike: the callback never ran, or it
  // ran and something failed later. If the manifest was written well but the replacement failed,
  // `written` is OK and the last line supplies kResultIOError.
  if (!started) return kResultNoStream;
  return written.Failed() ? written : kResultIOError;
}

bool ReadManifest(InputStream* stream, JobBagImpl& jobBag) {
  SmartPtr<IXMLParser> parser = CreateXMLParser();
  if (!parser) return false;
  ManifestHandler handler(jobBag);
  bool parsed = parser->Parse(stream, &handler);
  // Parse alone is not enough: the handler's callbacks return nothing, so a missing version or an
  // undecodable asset does not show in its result.
  return parsed && handler.VersionAccepted() && !handler.Failed();
}

void ManifestHandler::ProcessingInstruction(const TqString& target, const TqString& data) {
  if (target != TqString("vfd")) return;
  std::map<TqString, TqString> pairs;
  if (!ParsePseudoAttributes(data, pairs)) return;
  auto version = pairs.find(TqString("JobBagVersion"));
  if (version == pairs.end()) return;
  double value = 0;
  // The comparison is numeric, so any text that converts to 1.0 passes. A later "vfd" instruction
  // that carries a version overrides the earlier verdict, while one without it changes nothing.
  version_accepted_ = StringToDouble(version->second, value) && value == 1.0;
}

void ManifestHandler::StartElement(const TqString&, const TqString& localName,
                                   const XMLAttributeMap& attributes) {
  // The stack holds only the ancestors at this point, so an empty one means the root element. For
  // an action in its usual place it is JobBag, OpenActions: size 2, which also makes index 1
  // valid. An Entry is taken at any depth below the root.
  if (stack_.empty() && localName == TqString("JobBag")) {
    if (auto role = attributes.find(TqString("role")); role != attributes.end()) {
      target_.role_ = role->second;
    }
  } else if (UnderRoot()) {
    if (localName == TqString("OpenAction") && stack_.size() >= 2 &&
        stack_[1] == TqString("OpenActions")) {
      ReadOpenAction(attributes);
    } else if (localName == TqString("Entry")) {
      ReadEntry(attributes);
    }
  }
  // Unknown elements are pushed too, because EndElement pops for each end tag without looking at
  // the name.
  stack_.push_back(localName);
}

void ManifestHandler::EndElement(const TqString&, const TqString&) {
  if (!stack_.empty()) stack_.pop_back();
}

void ManifestHandler::ReadOpenAction(const XMLAttributeMap& attributes) {
  auto verb = attributes.find(kVerb);
  // An action without a verb is ignored and does not fail the read.
  if (verb == attributes.end()) return;
  auto data = MakeSmart<OpenActionDataImpl>();
  for (const auto& [name, value] : attributes) {
    // Names in a namespace, kept as "{uri}local", are no parameters and are refused here.
    if (name != kVerb) data->SetParameter(name, value);
  }
  target_.open_actions_.push_back(MakeSmart<OpenActionImpl>(verb->second, std::move(data)));
}

void ManifestHandler::ReadEntry(const XMLAttributeMap& attributes) {
  auto id = attributes.find(TqString("id"));
  auto asset = attributes.find(TqString("asset"));
  // An incomplete entry is skipped, whereas an asset that does not decode fails the whole read,
  // though parsing goes on.
  if (id == attributes.end() || asset == attributes.end()) return;
  TqString decoded;
  if (!PercentDecode(vendra::tqs::ToUTF8(asset->second), decoded)) {
    failed_ = true;
    return;
  }
  auto category = attributes.find(TqString("userCategory"));
  // A missing category is stored as an empty one, which WriteEntries leaves out again.
  target_.AppendEntry({id->second, decoded, category != attributes.end() ? category->second : TqString()});
}

}  // namespace zeblib
