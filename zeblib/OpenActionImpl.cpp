/*
 * Decides which parameter names can be stored and keeps an action's parameters as a flat list of
 * pairs. Access by name goes through one linear search. Because SetParameter checks each name and
 * replaces the value of one already present, the list holds neither invalid nor duplicate names.
 */
#include "zeblib/OpenActionImpl.h"

#include <algorithm>
#include <initializer_list>

namespace zeblib {

using vendra::tqs::TqString;

namespace {

bool InRanges(char32_t c, std::initializer_list<std::pair<char32_t, char32_t>> ranges) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [c](const auto& r) { return c >= r.first && c <= r.second; });
}

// The NameStartChar production of XML 1.0 (fifth edition), without ":".
bool IsNameStartChar(char32_t c) {
  // The gaps between ranges count: 0xD7 and 0xF7, the multiplication and division signs, sit among
  // letters but are refused.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         InRanges(c, {{0xC0, 0xD6}, {0xD8, 0xF6}, {0xF8, 0x2FF}, {0x370, 0x37D},
                      {0x37F, 0x1FFF}, {0x200C, 0x200D}, {0x2070, 0x218F}, {0x2C00, 0x2FEF},
                      {0x3001, 0xD7FF}, {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD}, {0x10000, 0xEFFFF}});
}

// Adds what may follow the first character: "a-1" passes, while "-a1" fails at its first
// character.
bool IsNameChar(char32_t c) {
  return IsNameStartChar(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
         InRanges(c, {{0x300, 0x36F}, {0x203F, 0x2040}});
}

}  // namespace

bool IsValidParameterName(const TqString& name) {
  const std::u16string& units = name.Units();
  // Written as an attribute, "xmlns" would declare a namespace instead of carrying a value.
  if (units.empty() || name == TqString("xmlns")) return false;
  for (size_t i = 0; i < units.size();) {
    // Must be read before NextCodePoint moves `i` on, which is also why the loop has no step of
    // its own. A surrogate pair is judged as one character; an unpaired surrogate refuses the
    // name.
    const bool first = i == 0;
    char32_t c = vendra::tqs::NextCodePoint(units, i);
    if (vendra::tqs::IsSurrogate(c) || !(first ? IsNameStartChar(c) : IsNameChar(c))) return false;
  }
  return true;
}

bool HasValidParameterNames(const OpenAction* action) {
  if (action == nullptr) return false;
  SmartPtr<OpenActionData> data = action->GetData();
  if (!data) return true;
  TqString name;
  TqString value;
  for (uint32_t i = 0; data->GetParameterAt(i, &name, &value); ++i) {
    if (!IsValidParameterName(name)) return false;
  }
  return true;
}

std::vector<OpenActionDataImpl::Pair>::const_iterator OpenActionDataImpl::Find(
    const TqString& name) const {
  return std::find_if(pairs_.begin(), pairs_.end(),
                      [&name](const Pair& pair) { return pair.first == name; });
}

bool OpenActionDataImpl::HasParameter(const TqString& name) const {
  return Find(name) != pairs_.end();
}

bool OpenActionDataImpl::GetParameter(const TqString& name, TqString* value) const {
  auto it = Find(name);
  if (it == pairs_.end()) return false;
  // The output is optional, so a null pointer turns the call into a test for presence.
  if (value) *value = it->second;
  return true;
}

bool OpenActionDataImpl::GetParameterAt(uint32_t index, TqString* name, TqString* value) const {
  if (index >= pairs_.size()) return false;
  if (name) *name = pairs_[index].first;
  if (value) *value = pairs_[index].second;
  return true;
}

bool OpenActionDataImpl::SetParameter(const TqString& name, const TqString& value) {
  if (!IsValidParameterName(name)) return false;
  auto it = Find(name);
  if (it != pairs_.end()) {
    // Find gives a const iterator, so the pair is reached by its index to be changed. It keeps its
    // place in the order.
    pairs_[it - pairs_.begin()].second = value;
  } else {
    pairs_.emplace_back(name, value);
  }
  return true;
}

bool OpenActionDataImpl::RemoveParameter(const TqString& name) {
  auto it = Find(name);
  if (it == pairs_.end()) return false;
  // Later pairs move down by one, so indexes past the removed pair are no longer the same.
  pairs_.erase(it);
  return true;
}

}  // namespace zeblib
