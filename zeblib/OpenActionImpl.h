// The library's own open actions, made by the manifest reader.
//
// OpenActionDataImpl keeps its pairs in insertion order and looks names up
// exactly, first match first. The host side has adapters of its own that
// implement the same interfaces (OpenAction.h).
#ifndef ZEBLIB_OPENACTIONIMPL_H_
#define ZEBLIB_OPENACTIONIMPL_H_

#include <utility>
#include <vector>

#include "zeblib/OpenAction.h"

namespace zeblib {

class OpenActionDataImpl : public OpenActionData {
 public:
  bool IsEmpty() const override { return pairs_.empty(); }
  bool HasParameter(const vendra::tqs::TqString& name) const override;
  bool GetParameter(const vendra::tqs::TqString& name, vendra::tqs::TqString* value) const override;
  uint32_t GetParameterCount() const override { return static_cast<uint32_t>(pairs_.size()); }
  bool GetParameterAt(uint32_t index, vendra::tqs::TqString* name, vendra::tqs::TqString* value) const override;

  bool SetParameter(const vendra::tqs::TqString& name, const vendra::tqs::TqString& value) override;
  bool RemoveParameter(const vendra::tqs::TqString& name) override;
  void ClearParameters() override { pairs_.clear(); }

 private:
  using Pair = std::pair<vendra::tqs::TqString, vendra::tqs::TqString>;
  std::vector<Pair>::const_iterator Find(const vendra::tqs::TqString& name) const;

  std::vector<Pair> pairs_;
};

class OpenActionImpl : public OpenAction {
 public:
  OpenActionImpl() = default;
  OpenActionImpl(vendra::tqs::TqString verb, SmartPtr<OpenActionData> data)
      : verb_(std::move(verb)), data_(std::move(data)) {}

  vendra::tqs::TqString GetVerb() const override { return verb_; }
  SmartPtr<OpenActionData> GetData() const override { return data_; }
  void SetVerb(const vendra::tqs::TqString& verb) override { verb_ = verb; }
  void SetData(const SmartPtr<OpenActionData>& data) override { data_ = data; }

 private:
  vendra::tqs::TqString verb_;
  SmartPtr<OpenActionData> data_;
};

}  // namespace zeblib

#endif  // ZEBLIB_OPENACTIONIMPL_H_
