#include "source/components/zeb/JobBagOpenActions.h"

#include <utility>

#include "source/components/zeb/ZEBConversions.h"

namespace zeb {
namespace {

using vendra::tqs::TqString;

bool16 Bool(bool value) { return value ? kTrue : kFalse; }

// Fills the host texts that were asked for from library texts.
void ToWideOut(const TqString& from, WideString* to) {
  if (to) *to = ToWide(from);
}
void ToTqOut(const WideString& from, TqString* to) {
  if (to) *to = ToTq(from);
}

class ZEBLibOpenActionDataToOpenActionData final : public IJobBag::OpenActionData {
 public:
  explicit ZEBLibOpenActionDataToOpenActionData(zeblib::SmartPtr<zeblib::OpenActionData> data)
      : data_(std::move(data)) {}

  bool16 IsEmpty() override { return Bool(!data_ || data_->IsEmpty()); }
  bool16 HasParameter(const WideString& name) override { return Bool(data_ && data_->HasParameter(ToTq(name))); }
  bool16 GetParameter(const WideString& name, WideString* value) override {
    TqString text;
    if (!data_ || !data_->GetParameter(ToTq(name), &text)) return kFalse;
    ToWideOut(text, value);
    return kTrue;
  }
  uint32_t GetParameterCount() override { return data_ ? data_->GetParameterCount() : 0; }
  bool16 GetParameterAt(uint32_t index, WideString* name, WideString* value) override {
    TqString nameText;
    TqString valueText;
    if (!data_ || !data_->GetParameterAt(index, &nameText, &valueText)) return kFalse;
    ToWideOut(nameText, name);
    ToWideOut(valueText, value);
    return kTrue;
  }
  bool16 SetParameter(const WideString& name, const WideString& value) override {
    return Bool(data_ && data_->SetParameter(ToTq(name), ToTq(value)));
  }
  bool16 RemoveParameter(const WideString& name) override { return Bool(data_ && data_->RemoveParameter(ToTq(name))); }
  void ClearParameters() override {
    if (data_) data_->ClearParameters();
  }

 private:
  zeblib::SmartPtr<zeblib::OpenActionData> data_;
};

class OpenActionDataToZEBLibOpenActionData final : public zeblib::OpenActionData {
 public:
  explicit OpenActionDataToZEBLibOpenActionData(ZEBSmartPtr<IJobBag::OpenActionData> data)
      : data_(std::move(data)) {}

  bool IsEmpty() const override { return !data_ || data_->IsEmpty(); }
  bool HasParameter(const TqString& name) const override { return data_ && data_->HasParameter(ToWide(name)); }
  bool GetParameter(const TqString& name, TqString* value) const override {
    WideString text;
    if (!data_ || !data_->GetParameter(ToWide(name), &text)) return false;
    ToTqOut(text, value);
    return true;
  }
  uint32_t GetParameterCount() const override { return data_ ? data_->GetParameterCount() : 0; }
  bool GetParameterAt(uint32_t index, TqString* name, TqString* value) const override {
    WideString nameText;
    WideString valueText;
    if (!data_ || !data_->GetParameterAt(index, &nameText, &valueText)) return false;
    ToTqOut(nameText, name);
    ToTqOut(valueText, value);
    return true;
  }
  bool SetParameter(const TqString& name, const TqString& value) override {
    return data_ && data_->SetParameter(ToWide(name), ToWide(value));
  }
  bool RemoveParameter(const TqString& name) override { return data_ && data_->RemoveParameter(ToWide(name)); }
  void ClearParameters() override {
    if (data_) data_->ClearParameters();
  }

 private:
  ZEBSmartPtr<IJobBag::OpenActionData> data_;
};

class ZEBLibOpenActionToOpenAction final : public IJobBag::OpenAction {
 public:
  explicit ZEBLibOpenActionToOpenAction(zeblib::SmartPtr<zeblib::OpenAction> action) : action_(std::move(action)) {}

  WideString GetVerb() override { return action_ ? ToWide(action_->GetVerb()) : WideString(); }
  ZEBSmartPtr<IJobBag::OpenActionData> GetData() override {
    return ToHostOpenActionData(action_ ? action_->GetData() : nullptr);
  }
  void SetVerb(const WideString& verb) override {
    if (action_) action_->SetVerb(ToTq(verb));
  }
  void SetData(const ZEBSmartPtr<IJobBag::OpenActionData>& data) override {
    if (action_) action_->SetData(ToLibOpenActionData(data));
  }

 private:
  zeblib::SmartPtr<zeblib::OpenAction> action_;
};

class OpenActionToZEBLibOpenAction final : public zeblib::OpenAction {
 public:
  explicit OpenActionToZEBLibOpenAction(ZEBSmartPtr<IJobBag::OpenAction> action) : action_(std::move(action)) {}

  TqString GetVerb() const override { return action_ ? ToTq(action_->GetVerb()) : TqString(); }
  zeblib::SmartPtr<zeblib::OpenActionData> GetData() const override {
    return ToLibOpenActionData(action_ ? action_->GetData() : nullptr);
  }
  void SetVerb(const TqString& verb) override {
    if (action_) action_->SetVerb(ToWide(verb));
  }
  void SetData(const zeblib::SmartPtr<zeblib::OpenActionData>& data) override {
    if (action_) action_->SetData(ToHostOpenActionData(data));
  }

 private:
  ZEBSmartPtr<IJobBag::OpenAction> action_;
};

}  // namespace

ZEBSmartPtr<IJobBag::OpenAction> ToHostOpenAction(const zeblib::SmartPtr<zeblib::OpenAction>& action) {
  return zeblib::MakeSmart<ZEBLibOpenActionToOpenAction>(action);
}

zeblib::SmartPtr<zeblib::OpenAction> ToLibOpenAction(const ZEBSmartPtr<IJobBag::OpenAction>& action) {
  return zeblib::MakeSmart<OpenActionToZEBLibOpenAction>(action);
}

ZEBSmartPtr<IJobBag::OpenActionData> ToHostOpenActionData(const zeblib::SmartPtr<zeblib::OpenActionData>& data) {
  return zeblib::MakeSmart<ZEBLibOpenActionDataToOpenActionData>(data);
}

zeblib::SmartPtr<zeblib::OpenActionData> ToLibOpenActionData(const ZEBSmartPtr<IJobBag::OpenActionData>& data) {
  return zeblib::MakeSmart<OpenActionDataToZEBLibOpenActionData>(data);
}

}  // namespace zeb
