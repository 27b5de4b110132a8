#include "zeblib/XMLWriter.h"

#include <string>

namespace zeblib {

using vendra::tqs::TqString;

namespace {

// Characters XML cannot carry at all, not even as a character reference.
bool IsForbidden(char16_t unit) {
  return (unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r') || unit == 0xFFFE || unit == 0xFFFF;
}

const char16_t* Replacement(char16_t unit) {
  switch (unit) {
    case u'&': return u"&amp;";
    case u'\'': return u"&apos;";
    case u'<': return u"&lt;";
    case u'>': return u"&gt;";
    case u'"': return u"&quot;";
    // Written raw, these would come back as blanks (attribute-value normalisation).
    case u'\t': return u"&#9;";
    case u'\n': return u"&#10;";
    case u'\r': return u"&#13;";
    default: return nullptr;
  }
}

bool NeedsEscaping(const std::u16string& units) {
  for (char16_t unit : units) {
    if (Replacement(unit) || IsForbidden(unit)) return true;
  }
  return false;
}

}  // namespace

void XMLWriterImpl::WriteBytes(const void* data, size_t size) {
  // Once short, the output has a hole; writing on would only hide where.
  if (stream_failed_ || size == 0) return;
  if (stream_->Write(data, static_cast<uint32_t>(size)) != size) stream_failed_ = failed_ = true;
}

void XMLWriterImpl::WriteString(const TqString& text) {
  if (mode_ == kXMLEncodingUTF16) {
    const std::u16string& units = text.Units();
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t unit : units) {
      bytes.push_back(static_cast<char>(unit & 0xFF));
      bytes.push_back(static_cast<char>(unit >> 8));
    }
    WriteBytes(bytes.data(), bytes.size());
  } else {
    vendra::tqs::TqString8 utf8 = vendra::tqs::TqStringToUTF8(text);
    WriteBytes(utf8.c_str(), utf8.size());
  }
}

void XMLWriterImpl::WriteXMLDeclaration(const TqString& version, bool standalone) {
  WriteString("<?");
  WriteRaw("xml");
  Space();
  WriteAttribute("version", version);
  Space();
  WriteAttribute("encoding", mode_ == kXMLEncodingUTF16 ? "UTF-16" : "UTF-8");
  Space();
  WriteAttribute("standalone", standalone ? "yes" : "no");
  WriteString("?>");
  NewLine();
}

void XMLWriterImpl::NewLine() { WriteString("\r\n"); }

void XMLWriterImpl::Space() { WriteString(" "); }

void XMLWriterImpl::WriteProcessingInstruction(const TqString& target, const XMLAttributeList& attributes) {
  WriteString("<?");
  WriteRaw(target);
  for (const auto& [name, value] : attributes) {
    Space();
    WriteAttribute(name, value);
  }
  WriteString("?>");
  NewLine();
}

void XMLWriterImpl::BeginTag(bool closing) {
  WriteString(TqString(std::u16string(depth_, u'\t')));
  if (closing) {
    WriteString("</");
  } else {
    ++depth_;
    WriteString("<");
  }
}

void XMLWriterImpl::StartElement(const TqString& name) {
  BeginTag(false);
  WriteName(name);
}

void XMLWriterImpl::EndElement(const TqString& name) {
  Shallower();
  BeginTag(true);
  WriteName(name);
  EndTag(false);
}

void XMLWriterImpl::WriteName(const TqString& name) { WriteString(name); }

void XMLWriterImpl::EndTag(bool empty) {
  if (empty) {
    WriteString("/>");
    Shallower();
  } else {
    WriteString(">");
  }
}

// An unbalanced close must not wrap the depth round to four billion tabs.
void XMLWriterImpl::Shallower() {
  if (depth_ > 0) --depth_;
}

void XMLWriterImpl::WriteRaw(const TqString& text) { WriteString(text); }

void XMLWriterImpl::WriteQuotedValue(const TqString& value) {
  WriteString("\"");
  if (!NeedsEscaping(value.Units())) {
    WriteString(value);
  } else {
    std::u16string escaped;
    escaped.reserve(value.UTF16Count() + 16);
    for (char16_t unit : value.Units()) {
      if (const char16_t* replacement = Replacement(unit)) {
        escaped += replacement;
      } else if (IsForbidden(unit)) {
        failed_ = true;  // dropped, so the bytes stay well-formed
      } else {
        escaped += unit;
      }
    }
    WriteString(TqString(std::move(escaped)));
  }
  WriteString("\"");
}

void XMLWriterImpl::WriteAttribute(const TqString& name, const TqString& value) {
  WriteName(name);
  WriteString("=");
  WriteQuotedValue(value);
}

SmartPtr<IXMLWriter> CreateXMLWriter(const SmartPtr<OutputStream>& stream, uint32_t mode) {
  if (!stream) return nullptr;
  return MakeSmart<XMLWriterImpl>(stream, mode);
}

}  // namespace zeblib
