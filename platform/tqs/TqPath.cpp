#include "platform/tqs/TqPath.h"

#include <algorithm>

namespace vendra::tqs {
namespace {

const TqString kDot(".");
const TqString kDotDot("..");

}  // namespace

size_t TqPathComponent::ExtensionDot() const {
  const std::u16string& units = name_.Units();
  size_t dot = units.rfind(u'.');
  return (dot == std::u16string::npos || dot == 0) ? TqString::npos : dot;
}

TqString TqPathComponent::GetBase() const {
  size_t dot = ExtensionDot();
  return dot == TqString::npos ? name_ : name_.Substring(0, dot);
}

TqString TqPathComponent::GetExtension() const {
  size_t dot = ExtensionDot();
  return dot == TqString::npos ? TqString() : name_.Substring(dot + 1);
}

TqPath::TqPath(const TqString& text, TqPathType /*type*/) {
  // Both forms share one syntax on this platform.
  const std::u16string& units = text.Units();
  relative_ = units.empty() || units[0] != u'/';
  size_t start = 0;
  while (start <= units.size()) {
    size_t slash = units.find(u'/', start);
    if (slash == std::u16string::npos) slash = units.size();
    if (slash > start) components_.emplace_back(TqString(units.substr(start, slash - start)));
    start = slash + 1;
  }
}

TqPath::TqPath(const TqPathComponent& component) { components_.push_back(component); }

TqString TqPath::GetPath(TqPathType /*type*/) const {
  TqString text;
  if (!relative_) text.Append(u'/');
  for (size_t i = 0; i < components_.size(); ++i) {
    if (i > 0) text.Append(u'/');
    text.Append(components_[i].Get());
  }
  return text;
}

TqPath TqPath::operator+(const TqPath& relative) const {
  TqPath joined(*this);
  joined.Append(relative);
  return joined;
}

TqPath& TqPath::Append(const TqPath& relative) {
  const size_t floor = components_.size();
  for (const TqPathComponent& c : relative.components_) {
    if (c.Get() == kDot) continue;
    if (c.Get() == kDotDot) {
      if (components_.size() > floor) components_.pop_back();
      continue;
    }
    components_.push_back(c);
  }
  return *this;
}

TqPath& TqPath::Append(const TqPathComponent& name) {
  return Append(TqPath(name.Get(), kTqPathSlash));
}

TqPathComponent TqPath::GetComponent(size_t index) const {
  return index < components_.size() ? components_[index] : TqPathComponent();
}

TqPath TqPath::GetParent() const {
  if (components_.empty()) return TqPath();
  TqPath parent(*this);
  parent.components_.pop_back();
  return parent;
}

TqPath TqPath::Subpath(size_t start, size_t count) const {
  TqPath sub;
  if (start >= components_.size()) return sub;
  size_t end = components_.size() - start < count ? components_.size() : start + count;
  sub.components_.assign(components_.begin() + start, components_.begin() + end);
  sub.relative_ = relative_ || start > 0;
  return sub;
}

void TqPath::InsertComponent(size_t index, const TqPathComponent& component) {
  components_.insert(components_.begin() + std::min(index, components_.size()), component);
}

void TqPath::DeleteComponent(size_t index) {
  if (index < components_.size()) components_.erase(components_.begin() + index);
}

bool TqPath::IsValid() const {
  return std::all_of(components_.begin(), components_.end(), [](const TqPathComponent& c) {
    const std::u16string& u = c.Get().Units();
    return !u.empty() && u.find(u'/') == std::u16string::npos &&
           u.find(u'\0') == std::u16string::npos;
  });
}

TqPath TqPath::Normalized() const {
  TqPath out;
  out.relative_ = relative_;
  for (const TqPathComponent& c : components_) {
    if (c.Get() == kDot) continue;
    if (c.Get() == kDotDot) {
      if (!out.components_.empty() && out.components_.back().Get() != kDotDot) {
        out.components_.pop_back();
      } else if (relative_) {
        out.components_.push_back(c);
      }
      continue;
    }
    out.components_.push_back(c);
  }
  return out;
}

}  // namespace vendra::tqs
