#include "platform/host/HostData.h"

#include "platform/host/DocumentParts.h"
#include "platform/host/HostIDs.h"
#include "platform/host/HostParts.h"

namespace host {
namespace {

class BoolDataImpl final : public CQzUnknown<IBoolData> {
 public:
  explicit BoolDataImpl(IQzUnknown* boss) : CQzUnknown<IBoolData>(boss) {}
  void Set(bool16 value) override { value_ = value != kFalse ? kTrue : kFalse; }
  bool16 Get() override { return value_; }

 private:
  bool16 value_ = kFalse;
};

class IntDataImpl final : public CQzUnknown<IIntData> {
 public:
  explicit IntDataImpl(IQzUnknown* boss) : CQzUnknown<IIntData>(boss) {}
  void Set(int32_t value) override { value_ = value; }
  int32_t Get() override { return value_; }

 private:
  int32_t value_ = 0;
};

}  // namespace

void RegisterHostDataParts() {
  RegisterHostImplementation<BoolDataImpl>(kBoolDataImpl);
  RegisterHostImplementation<IntDataImpl>(kIntDataImpl);
}

}  // namespace host
